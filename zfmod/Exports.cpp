// The exported functions: each converts its GBK arguments, calls the terminal's own
// builder and stores the URL as a library-made text in the caller's slot.
#include "zfmod/zfmod.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

#include "request/DeploySettings.h"
#include "request/RequestCatalogue.h"
#include "request/TextCodec.h"
#include "zfmod/LibraryHost.h"

#ifdef _WIN32
// The names and ordinals come from zfmod.def; 32-bit hosts call with the convention of zfmod.h.
#define ZFMOD_EXPORT extern "C" ZFMOD_CALL
#else
// Default visibility keeps these functions exported even when the library is built with hidden
// symbols.
#define ZFMOD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// Sits directly in front of the characters of a text, so zfmod_release can find it from the text
// pointer alone. count is the number of references, or -1 for a constant that is never freed;
// length leaves out the closing zero byte.
struct TextHeader {
    std::int32_t count;
    std::int32_t length;
};

// Keys and default base, read once; after that only read, so calls share no lock.
const tovan::SigningContext &Context() {
    // C++ runs this initialiser once even when several threads arrive together. If loading throws,
    // the static stays unset and the next call tries again, so a failed first call is not final.
    static const tovan::SigningContext context = [] {
        const tovan::DeploySettings settings = tovan::zfmod::LoadLibrarySettings();
        tovan::SigningContext c;
        c.requestKey = settings.keys.requestKey;
        c.tokenKey = settings.keys.tokenKey;
        c.fallbackBase = settings.DefaultServiceBase();
        return c;
    }();
    return context;
}

// Returns the address of the first character, not of the block. For "abc" it allocates 8 + 3 + 1 =
// 12 bytes and returns block + 8. An empty text and a failed allocation both give null, so a
// caller can't tell them apart.
char *MakeText(const std::string &bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    auto *block = static_cast<char *>(tovan::zfmod::AllocateText(sizeof(TextHeader) + bytes.size() + 1));
    if (!block) {
        return nullptr;
    }
    // The single reference belongs to the slot the text is stored in.
    const TextHeader header{1, static_cast<std::int32_t>(bytes.size())};
    std::memcpy(block, &header, sizeof header);
    // The extra byte is the closing zero that std::string keeps after its data.
    std::memcpy(block + sizeof header, bytes.data(), bytes.size() + 1);
    return block + sizeof header;
}

// The slot must hold null or a text with a TextHeader on entry, since its old value is released;
// an uninitialised slot would be taken for a pointer.
void Store(char **slot, const std::string &bytes) {
    if (!slot) {
        return;
    }
    // A second call with the same slot ends the slot's hold on the first URL, so a host that still
    // needs it must copy it first.
    zfmod_release(*slot);
    *slot = MakeText(bytes);
}

// A null argument counts as an empty text, so a host may pass null for a value it doesn't have.
std::string Utf8(zfmod_text gbk) { return gbk ? tovan::GbkToUtf8(gbk) : std::string(); }

// The path shared by the URL exports: convert each text, call the builder with the context, then
// convert the URL back to GBK and store it. The slot is touched only after the URL is built, so an
// argument may even be the text the slot currently holds.
template <typename Builder, typename... Texts>
void Export(char **slot, Builder builder, Texts... texts) {
    // No C++ exception may cross into a host that calls through a C interface. Context() is inside
    // the try as well, so unreadable settings end as a null result too.
    try {
        const tovan::SigningContext &context = Context();
        // The tuple owns the UTF-8 copies, and the builder gets only views into them, so it has to
        // stay alive until the builder returns.
        const auto arguments = std::make_tuple(Utf8(texts)...);
        const std::string url = std::apply(
            [&](const auto &...utf8) { return builder(context, std::string_view(utf8)...); }, arguments);
        Store(slot, tovan::Utf8ToGbk(url));
    } catch (...) {
        // The empty text becomes null in the slot, which is how a host sees a failure; the old
        // text is released and not left behind as a stale result.
        Store(slot, {});
    }
}

}  // namespace

// Gives up one reference. The pointer is passed by value and can't be cleared here, so the caller
// must not use it again unless it holds another reference.
ZFMOD_EXPORT void zfmod_release(char *text) {
    if (!text) {
        return;
    }
    auto *header = reinterpret_cast<TextHeader *>(text - sizeof(TextHeader));
    // Checked before the decrement, so the header of a constant is never written to.
    if (__atomic_load_n(&header->count, __ATOMIC_ACQUIRE) == -1) {
        return;  // a constant text
    }
    // With several threads releasing the same text, exactly one sees the count reach 0 and frees
    // it. The acquire-release order makes the other threads' earlier accesses finish before that.
    if (__atomic_sub_fetch(&header->count, 1, __ATOMIC_ACQ_REL) == 0) {
        // FreeText gets the header's address, which is the start of the block AllocateText
        // returned, and not the text pointer.
        tovan::zfmod::FreeText(header);
    }
}

// Needs neither settings nor a code page, since the bytes are passed through unconverted: "abc"
// gives "abcaaa", and null gives "aaa". A host can use it to try out the calling convention and
// the text handling alone.
ZFMOD_EXPORT void echo(char **result, zfmod_text text) {
    try {
        Store(result, std::string(text ? text : "") + "aaa");
    } catch (...) {
        Store(result, {});
    }
}

// The pattern of the exports below: the base comes first, then the values in the builder's own
// order. They all have the same type, so two swapped arguments would still compile and end up in
// the wrong places of the request.
ZFMOD_EXPORT void GetFkfsBillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                    zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7, zfmod_text a8) {
    Export(r, tovan::GetFkfsBillUrlstr, base, a1, a2, a3, a4, a5, a6, a7, a8);
}
// Takes as many texts as UpdateBillUrlstr, so naming the wrong builder here would compile without
// complaint.
ZFMOD_EXPORT void UpdateAllBillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                      zfmod_text a4, zfmod_text a5) {
    Export(r, tovan::UpdateAllBillUrlstr, base, a1, a2, a3, a4, a5);
}
ZFMOD_EXPORT void GetSaveJB(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3, zfmod_text a4,
                            zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetSaveJB, base, a1, a2, a3, a4, a5, a6, a7);
}
// An extern "C" name carries no parameter types. A host built for a different number of arguments
// would still find the function, so the parameter list has to stay as it is.
ZFMOD_EXPORT void GetNewJB(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3, zfmod_text a4,
                           zfmod_text a5) {
    Export(r, tovan::GetNewJB, base, a1, a2, a3, a4, a5);
}
ZFMOD_EXPORT void GetFkfspay(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3, zfmod_text a4,
                             zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetFkfspay, base, a1, a2, a3, a4, a5, a6, a7);
}
ZFMOD_EXPORT void GetAlirefund(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                               zfmod_text a4, zfmod_text a5, zfmod_text a6) {
    Export(r, tovan::GetAlirefund, base, a1, a2, a3, a4, a5, a6);
}
ZFMOD_EXPORT void GetAliQuery(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                              zfmod_text a4) {
    Export(r, tovan::GetAliQuery, base, a1, a2, a3, a4);
}
// The longest list, thirteen texts after the base. A null in the middle becomes an empty text at
// its own position, so the later values keep their places.
ZFMOD_EXPORT void GetAlibarpay(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                               zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7, zfmod_text a8,
                               zfmod_text a9, zfmod_text a10, zfmod_text a11, zfmod_text a12, zfmod_text a13) {
    Export(r, tovan::GetAlibarpay, base, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13);
}
ZFMOD_EXPORT void GetAlipayBillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                      zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetAlipayBillUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
// Same shape as GetPaycodeUrlstr further down; the builder named in the body is the whole
// difference between the two.
ZFMOD_EXPORT void GetPaycodeadrUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                      zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetPaycodeadrUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
// Even with a single value after the base, the settings must load first, because Export fetches
// the context before it calls any builder.
ZFMOD_EXPORT void Getversion(char **r, zfmod_text base, zfmod_text a1) { Export(r, tovan::Getversion, base, a1); }
ZFMOD_EXPORT void GetCloseUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2) {
    Export(r, tovan::GetCloseUrlstr, base, a1, a2);
}
// Shares its shape with GetQueryUrlstr, so the compiler can't notice if the two builders are
// exchanged.
ZFMOD_EXPORT void GetReverseUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3) {
    Export(r, tovan::GetReverseUrlstr, base, a1, a2, a3);
}
ZFMOD_EXPORT void GetUpdateusers(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                 zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7, zfmod_text a8) {
    Export(r, tovan::GetUpdateusers, base, a1, a2, a3, a4, a5, a6, a7, a8);
}
ZFMOD_EXPORT void GetChangeusers(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                 zfmod_text a4) {
    Export(r, tovan::GetChangeusers, base, a1, a2, a3, a4);
}
ZFMOD_EXPORT void UpdateBillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                   zfmod_text a4, zfmod_text a5) {
    Export(r, tovan::UpdateBillUrlstr, base, a1, a2, a3, a4, a5);
}
ZFMOD_EXPORT void GetVipbillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                   zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetVipbillUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
// The lower-case "p" is part of the exported name: symbol lookup is case-sensitive, so correcting
// the spelling would break hosts that load it by name.
ZFMOD_EXPORT void GetpayBillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                   zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetpayBillUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
ZFMOD_EXPORT void GetBillstrUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                   zfmod_text a4) {
    Export(r, tovan::GetBillstrUrlstr, base, a1, a2, a3, a4);
}
ZFMOD_EXPORT void Getloginusers(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3) {
    Export(r, tovan::Getloginusers, base, a1, a2, a3);
}
// Differs from GetBillstrUrlstr by name and builder alone; both take four texts after the base.
ZFMOD_EXPORT void GetBillUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                zfmod_text a4) {
    Export(r, tovan::GetBillUrlstr, base, a1, a2, a3, a4);
}
ZFMOD_EXPORT void GetVipRefundUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                     zfmod_text a4) {
    Export(r, tovan::GetVipRefundUrlstr, base, a1, a2, a3, a4);
}
ZFMOD_EXPORT void GetShopcodeUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                    zfmod_text a4, zfmod_text a5) {
    Export(r, tovan::GetShopcodeUrlstr, base, a1, a2, a3, a4, a5);
}
ZFMOD_EXPORT void GetPaycodeUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                   zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetPaycodeUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
// Takes the same number of texts as GetPayUrlstr below, so a mix-up of the two builders would show
// only in the URL produced.
ZFMOD_EXPORT void GetRefundUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                                  zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetRefundUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
ZFMOD_EXPORT void GetQueryUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3) {
    Export(r, tovan::GetQueryUrlstr, base, a1, a2, a3);
}
ZFMOD_EXPORT void GetPayUrlstr(char **r, zfmod_text base, zfmod_text a1, zfmod_text a2, zfmod_text a3,
                               zfmod_text a4, zfmod_text a5, zfmod_text a6, zfmod_text a7) {
    Export(r, tovan::GetPayUrlstr, base, a1, a2, a3, a4, a5, a6, a7);
}
