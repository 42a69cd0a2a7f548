/* A small host program: asks zfmod for signed URLs and prints them, as a cash register would. */
#include <stdio.h>

#include "zfmod.h"

int main(int argc, char **argv) {
    const char *base = argc > 1 ? argv[1] : NULL;
    char *text = NULL;

    echo(&text, "zfmod ");
    printf("echo: %s\n", text ? text : "");

    Getversion(&text, base, "56");
    printf("version: %s\n", text ? text : "(empty)");

    GetPayUrlstr(&text, base, "134567890123456789", NULL, "12.30", "1900000109", "W20261218093000b4f", "1024", NULL);
    printf("payment: %s\n", text ? text : "(empty)");

    GetQueryUrlstr(&text, base, NULL, "W20261218093000b4f", "1900000109");
    printf("query: %s\n", text ? text : "(empty)");

    GetPayUrlstr(&text, base, "134567890123456789", NULL, "abc", "1900000109", "W1", "1024", NULL);
    printf("payment with amount \"abc\": %s\n", text ? text : "(empty: not a number)");

    zfmod_release(text);
    return 0;
}
