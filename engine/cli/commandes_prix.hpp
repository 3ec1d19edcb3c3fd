// Pricing and bid commands of the `ovrelia` tool (demo, dqe, diagnostics, classeur, cycle, versions, comparer).
#pragma once

#include <string>
#include <vector>

namespace ovrelia {

// Runs `commande` when it is a pricing command and sets `code` to its exit code.
bool commandePrix(const std::string& commande, const std::vector<std::string>& args, int& code);
// Lines added to `ovrelia --help`.
const char* aidePrix();

}  // namespace ovrelia
