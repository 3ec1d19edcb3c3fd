// Import commands of the `ovrelia` tool: reading and analysing a client's bill.
#pragma once

#include <string>
#include <vector>

namespace ovrelia {

// Runs `commande` when it is an import command and sets `code` to its exit code.
bool commandeImports(const std::string& commande, const std::vector<std::string>& args, int& code);
// Lines added to `ovrelia --help`.
const char* aideImports();

}  // namespace ovrelia
