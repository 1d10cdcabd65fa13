// The one app side the bridge's requests go to.
#include "bridge/AppSide.hpp"

namespace eng::bridge {

namespace {
AppSide* g_side = nullptr;
} // namespace

void setAppSide(AppSide* side) {
    g_side = side;
}

AppSide& appSide() {
    return g_side ? *g_side : defaultAppSide();
}

} // namespace eng::bridge
