// The zfmod exports as a host calls them: texts split from the input at NULs, an empty piece
// passed as NULL, long texts and bytes that are no GBK included. Every result is a URL or NULL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "zfmod/zfmod.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("ZFMOD_DEPLOY", TOVAN_SOURCE_DIR "/demo/deploy.ini", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back().push_back(static_cast<char>(data[i]));
    }
    pieces.resize(16);
    std::vector<const char *> a;
    for (const std::string &piece : pieces) a.push_back(piece.empty() ? nullptr : piece.c_str());
    char *slot = nullptr;
    auto check = [&] {
        if (slot && std::string(slot).find(".php?") == std::string::npos) std::abort();
    };
    GetPayUrlstr(&slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    check();
    GetAlibarpay(&slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13]);
    check();
    GetRefundUrlstr(&slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    check();
    GetFkfspay(&slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    check();
    Getloginusers(&slot, a[0], a[1], a[2], a[3]);
    check();
    echo(&slot, a[0]);
    zfmod_release(slot);
    return 0;
}
