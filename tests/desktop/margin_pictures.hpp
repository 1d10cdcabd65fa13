// Small pictures with transparent margins of every kind, for what the renderers draw of them.
#pragma once

#include "render/Texture.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace desktop_test {

/// One premultiplied picture and its name.
struct MarginPicture {
    const char* name;
    eng::RefPtr<eng::Texture> texture;
};

/// w x h, texel (x, y) (stored rows from the top) from `texel`, which returns straight RGBA.
template <class F> eng::RefPtr<eng::Texture> makePicture(int w, int h, F texel, const std::string& name) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::array<int, 4> c = texel(x, y);
            for (int i = 0; i < 3; ++i) {
                px.push_back(static_cast<std::uint8_t>((c[static_cast<std::size_t>(i)] * c[3] + 127) / 255));
            }
            px.push_back(static_cast<std::uint8_t>(c[3]));
        }
    }
    return eng::RefPtr<eng::Texture>(eng::Texture::create(w, h, std::move(px), name));
}

/// A ramp of colours and alpha inside a transparent margin; fully opaque; fully transparent; one
/// opaque texel on the right edge; a wide bar over a narrow stem (two parts).
inline std::vector<MarginPicture> marginPictures() {
    const auto ramp = [](int x, int y) {
        return std::array<int, 4>{(x * 37) % 256, (y * 53) % 256, (x * y) % 256, 90 + (x + y) * 7 % 166};
    };
    return {
        {"margin", makePicture(
                       24, 16,
                       [&](int x, int y) {
                           return x >= 5 && x < 19 && y >= 3 && y < 12 ? ramp(x, y) : std::array<int, 4>{};
                       },
                       "margin")},
        {"opaque", makePicture(
                       8, 8,
                       [](int x, int y) {
                           return std::array<int, 4>{x * 30, y * 30, 90, 255};
                       },
                       "opaque")},
        {"transparent", makePicture(
                            8, 8, [](int, int) { return std::array<int, 4>{}; }, "transparent")},
        {"edge texel",
         makePicture(
             10, 10,
             [](int x, int y) {
                 return x == 9 && y == 4 ? std::array<int, 4>{250, 200, 10, 255} : std::array<int, 4>{};
             },
             "edge texel")},
        {"bar over stem",
         makePicture(
             40, 40,
             [&](int x, int y) { return y < 6 || (x >= 18 && x < 22) ? ramp(x, y) : std::array<int, 4>{}; },
             "bar over stem")},
    };
}

/// The same picture inside `n` more transparent texels on every side: drawn `n` texels further
/// left and down, every sample reads the same texels.
inline eng::RefPtr<eng::Texture> padded(const eng::Texture& t, int n) {
    const int w = t.width() + 2 * n;
    const int h = t.height() + 2 * n;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    const std::vector<std::uint8_t>& src = t.pixels();
    for (int y = 0; y < t.height(); ++y) {
        std::copy_n(&src[static_cast<std::size_t>(y) * static_cast<std::size_t>(t.width()) * 4],
                    static_cast<std::size_t>(t.width()) * 4,
                    &px[(static_cast<std::size_t>(y + n) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(n)) *
                        4]);
    }
    return eng::RefPtr<eng::Texture>(eng::Texture::create(w, h, std::move(px), t.name() + " padded"));
}

} // namespace desktop_test
