// Run under Wine by test_zfmod_windows: the Windows form of the GBK conversions on the texts of
// the input file, one a line ("g <hex>" for GbkToUtf8, "u <hex>" for Utf8ToGbk); prints the hex
// of each result on a line of its own, for the Linux side to compare with its own form.
#include <cstdio>
#include <fstream>
#include <string>

#include "request/TextCodec.h"

namespace {

std::string Unhex(const std::string &hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    std::ifstream in(argv[1], std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 2) continue;
        const std::string text = Unhex(line.substr(2));
        const std::string result = line[0] == 'g' ? tovan::GbkToUtf8(text) : tovan::Utf8ToGbk(text);
        std::printf("codec ");
        for (unsigned char c : result) std::printf("%02x", c);
        std::printf("\n");
    }
    return 0;
}
