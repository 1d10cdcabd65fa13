// Fuzzes the particle-file reader: any bytes give a config within its limits or a refusal with a reason.
#include "particles/ParticleConfig.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto config = eng::ParticleConfig::parse(xml, &error);
    if (!config) {
        if (error.empty()) {
            std::abort(); // a refusal always says why
        }
        return 0;
    }
    // The system sizes its buffers from count: an accepted file must keep it in range.
    if (config->count < 0 || config->count > eng::ParticleConfig::kMaxCount) {
        std::abort();
    }
    return 0;
}
