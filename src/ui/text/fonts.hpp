#pragma once
// The interface fonts carried inside the program: every face file with the
// family it serves, in the order in which faces are searched for a character.

#include <cstddef>
#include <span>
#include <string_view>

namespace kelbo::ui {

struct EmbeddedFont {
    std::string_view family;               // the family name the face is registered under
    std::string_view file;                 // the file's path below the font assets, for messages
    std::span<const unsigned char> bytes;  // WOFF2
};

// All embedded faces, family by family (Cinzel, Libre Franklin, Anton,
// Dancing Script, Cormorant SC, Oswald, Marck Script, Noto Sans SC).
std::span<const EmbeddedFont> embedded_fonts();

}  // namespace kelbo::ui
