// The instructions sent to an AI model with each pass over a bill: the common
// text, then the pass's own, then for a PDF the text telling it to read the numbers itself.
#pragma once

#include <string>

namespace ovrelia {

std::string consignesDocumentDqe(bool pdf = false);
std::string consignesBlocDqe(bool pdf = false);

}  // namespace ovrelia
