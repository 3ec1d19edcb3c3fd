// Plan commands of the `ovrelia` tool: a DXF drawing's summary and measures,
// the scales written in a PDF page's texts.
#pragma once

#include <string>
#include <vector>

namespace ovrelia {

// Runs `commande` when it is a plan command and sets `code` to its exit code.
bool commandePlans(const std::string& commande, const std::vector<std::string>& args, int& code);
// Lines added to `ovrelia --help`.
const char* aidePlans();

}  // namespace ovrelia
