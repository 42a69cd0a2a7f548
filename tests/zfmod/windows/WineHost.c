/*
 * A Windows host of zfmod.dll, run under Wine by test_zfmod_windows: loads the DLL by name,
 * finds every export by name and by ordinal, checks the result texts and their heap, and calls
 * the exports listed in the input file, printing each result for the Linux side to compare.
 *
 * Input, one call a line: export name, then its arguments after the slot, tab-separated, each
 * the hex of its GBK bytes or "-" for NULL. Output lines:
 *   ok <check> | FAIL <check>: <why>
 *   url <name> <hex of the result, or -> <count> <length>
 *   thread <hex of a result made on one of several threads at once>
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zfmod.h"

/* Drives the DLL in stages: main loads it into the shared `library` handle, resolves the exports,
   and goes on only if that passed, because the fixed checks call what Export returns without
   testing it. Results come back through a `char **` slot, and the F types differ only in how many
   texts follow that slot. Check feeds the shared `failures` count, which decides the exit code;
   the "url" and "thread" lines are only printed, so a wrong text there does not change that code. */
typedef const char *T;
typedef void(ZFMOD_CALL *Release)(char *);
typedef void(ZFMOD_CALL *F1)(char **, T);
typedef void(ZFMOD_CALL *F2)(char **, T, T);
typedef void(ZFMOD_CALL *F3)(char **, T, T, T);
typedef void(ZFMOD_CALL *F4)(char **, T, T, T, T);
typedef void(ZFMOD_CALL *F5)(char **, T, T, T, T, T);
typedef void(ZFMOD_CALL *F6)(char **, T, T, T, T, T, T);
typedef void(ZFMOD_CALL *F7)(char **, T, T, T, T, T, T, T);
typedef void(ZFMOD_CALL *F8)(char **, T, T, T, T, T, T, T, T);
typedef void(ZFMOD_CALL *F9)(char **, T, T, T, T, T, T, T, T, T);
typedef void(ZFMOD_CALL *F14)(char **, T, T, T, T, T, T, T, T, T, T, T, T, T, T);

/* The order is part of the check: entry i must carry ordinal i + 1, so "echo" is 1 and
   "zfmod_release", the 29th entry, is 29. */
static const char *const kExports[] = {
    "echo",          "GetFkfsBillUrlstr", "UpdateAllBillUrlstr", "GetSaveJB",          "GetNewJB",
    "GetFkfspay",    "GetAlirefund",      "GetAliQuery",         "GetAlibarpay",       "GetAlipayBillUrlstr",
    "GetPaycodeadrUrlstr", "Getversion",  "GetCloseUrlstr",      "GetReverseUrlstr",   "GetUpdateusers",
    "GetChangeusers", "UpdateBillUrlstr", "GetVipbillUrlstr",    "GetpayBillUrlstr",   "GetBillstrUrlstr",
    "Getloginusers", "GetBillUrlstr",     "GetVipRefundUrlstr",  "GetShopcodeUrlstr",  "GetPaycodeUrlstr",
    "GetRefundUrlstr", "GetQueryUrlstr",  "GetPayUrlstr",        "zfmod_release"};

static HMODULE library;
static int failures;

static void Check(int passed, const char *name, const char *why) {
    if (passed) {
        printf("ok %s\n", name);
    } else {
        printf("FAIL %s: %s\n", name, why);
        ++failures;
    }
}

static FARPROC Export(const char *name) { return GetProcAddress(library, name); }

/* Two 4-byte integers sit directly before the first character: the count at -8 and the length at
   -4. The text must not be NULL. */
static INT32 CountOf(const char *text) {
    INT32 v;
    memcpy(&v, text - 8, 4);
    return v;
}

/* The length is in bytes and leaves out the terminator, so "abcaaa" gives 6. */
static INT32 LengthOf(const char *text) {
    INT32 v;
    memcpy(&v, text - 4, 4);
    return v;
}

static void PrintHex(const char *bytes) {
    /* Reading through unsigned char keeps bytes from 0x80 up at two digits; a negative char would
       be widened and print as ffffffc4 instead of c4. */
    for (const unsigned char *p = (const unsigned char *)bytes; *p; ++p) printf("%02x", *p);
}

/* Calls an export whose arguments after the slot are all texts; 0 when no export takes `n`. */
static int Call(FARPROC f, char **slot, T *a, int n) {
    /* The address carries no signature, so `n` alone selects the type and has to equal the
       export's real argument count. Counts 10 to 13 fall to the default, as 0 does. */
    switch (n) {
        case 1: ((F1)(void *)f)(slot, a[0]); return 1;
        case 2: ((F2)(void *)f)(slot, a[0], a[1]); return 1;
        case 3: ((F3)(void *)f)(slot, a[0], a[1], a[2]); return 1;
        case 4: ((F4)(void *)f)(slot, a[0], a[1], a[2], a[3]); return 1;
        case 5: ((F5)(void *)f)(slot, a[0], a[1], a[2], a[3], a[4]); return 1;
        case 6: ((F6)(void *)f)(slot, a[0], a[1], a[2], a[3], a[4], a[5]); return 1;
        case 7: ((F7)(void *)f)(slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6]); return 1;
        case 8: ((F8)(void *)f)(slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); return 1;
        case 9: ((F9)(void *)f)(slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); return 1;
        case 14:
            ((F14)(void *)f)(slot, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                             a[13]);
            return 1;
        default: return 0;
    }
}

static void CheckExports(void) {
    int byName = 1, byOrdinal = 1;
    for (size_t i = 0; i < sizeof kExports / sizeof kExports[0]; ++i) {
        FARPROC f = Export(kExports[i]);
        byName = byName && f;
        /* MAKEINTRESOURCEA passes a number where a name is expected, which selects lookup by
           ordinal. Testing `f` first keeps a missing name from matching a missing ordinal as NULL
           == NULL. */
        byOrdinal = byOrdinal && f && GetProcAddress(library, MAKEINTRESOURCEA(i + 1)) == f;
    }
    Check(byName, "exports-by-name", "an export is missing");
    Check(byOrdinal, "exports-by-ordinal", "an ordinal names another function");
    /* GetProcAddress compares names case-sensitively, so "getversion" has to fail although
       "Getversion" is found. The "@8" forms are the stdcall decoration for 8 bytes of arguments,
       two 4-byte pointers. */
    Check(!Export("getversion") && !Export("_echo@8") && !Export("echo@8"), "plain-names-only",
          "a decorated or wrongly cased name is exported");
}

static void CheckTexts(void) {
    Release release = (Release)(void *)Export("zfmod_release");
    F1 echo = (F1)(void *)Export("echo");
    char *slot = NULL;
    echo(&slot, "abc");
    Check(slot && strcmp(slot, "abcaaa") == 0 && CountOf(slot) == 1 && LengthOf(slot) == 6, "echo-header",
          "not \"abcaaa\" with count 1 and length 6");
    echo(&slot, NULL); /* the text in the slot is released first */
    Check(slot && strcmp(slot, "aaa") == 0 && LengthOf(slot) == 3, "echo-null", "not \"aaa\" with length 3");
    /* The block begins 8 bytes before the text: 8 header bytes, 3 for "aaa" and 1 terminator make
       12. */
    Check(slot && HeapSize(GetProcessHeap(), 0, slot - 8) == 8 + 3 + 1, "process-heap",
          "the text is not a block of the process heap");
    /* This frees the block behind the slot, so the slot must be given a new value before any
       export sees it again. */
    Check(slot && HeapFree(GetProcessHeap(), 0, slot - 8), "heapfree", "HeapFree of the block start failed");

    /* Imitates a text that is not on the heap: count -1, length 5, then the characters. The
       members have to stay in this order without gaps, so that `bytes` lies 8 bytes in, where the
       header reads expect it. */
    struct {
        INT32 count;
        INT32 length;
        char bytes[6];
    } constant = {-1, 5, "const"};
    slot = constant.bytes;
    ((F2)(void *)Export("Getversion"))(&slot, NULL, "56");
    Check(slot && slot != constant.bytes && strcmp(constant.bytes, "const") == 0 && constant.count == -1,
          "constant-kept", "a constant text in the slot was changed");
    release(slot);

    /* The slot is filled with a good text first, so that NULL after the failing call shows the old
       text was dropped and not left behind. */
    slot = NULL;
    echo(&slot, "x");
    ((F8)(void *)Export("GetPayUrlstr"))(&slot, NULL, "134", NULL, "abc", "m", "o", "s", NULL);
    Check(slot == NULL, "bad-amount-null", "a total of \"abc\" gave a text");
    /* There is no result to test here; a release that cannot take NULL would end the run before
       the later output. */
    release(NULL);
}

static DWORD WINAPI SignFromThread(LPVOID arg) {
    char **slots = (char **)arg;
    F8 pay = (F8)(void *)Export("GetPayUrlstr");
    /* Each thread fills only its own row of slots, so no lock is needed. The 25 here must match
       kCalls in CheckThreads. */
    for (int i = 0; i < 25; ++i) pay(&slots[i], NULL, "134", NULL, "1.5", "m", "o", "s", NULL);
    return 0;
}

static void CheckThreads(void) {
    enum { kThreads = 4, kCalls = 25 };
    /* Static storage starts every slot at NULL, which matters because an export releases whatever
       text it finds in the slot. */
    static char *slots[kThreads][kCalls];
    HANDLE threads[kThreads];
    for (int t = 0; t < kThreads; ++t) threads[t] = CreateThread(NULL, 0, SignFromThread, slots[t], 0, NULL);
    /* The slots may be read only after all four threads have ended. */
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    Release release = (Release)(void *)Export("zfmod_release");
    for (int t = 0; t < kThreads; ++t) {
        CloseHandle(threads[t]);
        for (int i = 0; i < kCalls; ++i) {
            printf("thread ");
            if (slots[t][i]) PrintHex(slots[t][i]); else printf("-");
            printf("\n");
            /* The texts were made on the worker threads and are released here on the main one, so
               the release also has to work across threads. */
            release(slots[t][i]);
        }
    }
}

/* Only lower-case digits are known; upper-case ones give -1 too, so the input has to be written in
   lower case. */
static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

/* Decodes the hex field in place; "-" gives NULL. */
static char *Field(char *hex) {
    if (strcmp(hex, "-") == 0) return NULL;
    size_t n = strlen(hex) / 2;
    /* Decoding in place works because byte i is written after digits 2i and 2i + 1 are read:
       "616263" becomes "abc" in the first three places. */
    for (size_t i = 0; i < n; ++i) hex[i] = (char)(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
    hex[n] = '\0';
    return hex;
}

static void CallListed(const char *path) {
    FILE *in = fopen(path, "rb");
    Check(in != NULL, "input", path);
    if (!in) return;
    Release release = (Release)(void *)Export("zfmod_release");
    /* The decoded arguments point into this buffer, so they hold only until the next fgets. */
    static char line[65536];
    while (fgets(line, sizeof line, in)) {
        line[strcspn(line, "\r\n")] = '\0';
        char *name = strtok(line, "\t");
        if (!name) continue;
        T args[16];
        int n = 0;
        /* Testing `n < 16` first keeps the array in bounds. Field writes only inside its own
           token, so the strtok scan of the rest of the line is not disturbed. Runs of tabs count
           as one separator. */
        for (char *f; n < 16 && (f = strtok(NULL, "\t"));) args[n++] = Field(f);
        char *slot = NULL;
        FARPROC f = Export(name);
        if (!f || !Call(f, &slot, args, n)) {
            /* The slot is still NULL at this point, so skipping the release loses nothing. */
            Check(0, name, "no such export or argument count");
            continue;
        }
        printf("url %s ", name);
        if (slot) {
            PrintHex(slot);
            printf(" %d %d\n", (int)CountOf(slot), (int)LengthOf(slot));
        } else {
            printf("- 0 0\n");
        }
        release(slot);
    }
    fclose(in);
}

int main(int argc, char **argv) {
    library = LoadLibraryA("zfmod.dll");
    Check(library != NULL, "load", "LoadLibrary(\"zfmod.dll\") failed");
    if (!library) return 1;
    CheckExports();
    if (failures) return 1;
    CheckTexts();
    CheckThreads();
    if (argc > 1) CallListed(argv[1]);
    FreeLibrary(library);
    printf("%s\n", failures ? "host: failed" : "host: passed");
    return failures ? 1 : 0;
}
