// Where picture, sound and particle files are found by name.
#pragma once

#include <string>

namespace eng {

/// Asset names are resolved against one folder: `--assets DIR`, else $TRELVASK_ASSETS,
/// else the pack in the source tree.
class Assets {
public:
    static void setRoot(std::string dir);
    [[nodiscard]] static const std::string& root();
    /// Full path of a named asset (an absolute name is kept as it is).
    [[nodiscard]] static std::string path(const std::string& name);
    [[nodiscard]] static bool exists(const std::string& name);
    /// A picture "X.png" is read from "X<suffix>.png" where the pack has one ("" for none): the
    /// wide backgrounds of the keep-proportions layout. The picture keeps its own name.
    static void setPictureVariant(std::string suffix);
    [[nodiscard]] static std::string picturePath(const std::string& name);
};

} // namespace eng
