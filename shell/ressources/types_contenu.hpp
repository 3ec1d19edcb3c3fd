// Content type of a served file, from its name.
#pragma once

#include <string>
#include <string_view>

namespace ovrelia::bureau {

std::string typeContenu(std::string_view chemin);

bool estHtml(std::string_view typeContenu);

}  // namespace ovrelia::bureau
