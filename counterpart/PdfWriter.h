#pragma once
// A small but valid one-page PDF with lines of ASCII text (the invoice files of the demo).
#include <string>
#include <vector>

namespace tovan::counterpart {

std::string MakePdf(const std::vector<std::string> &lines);

}  // namespace tovan::counterpart
