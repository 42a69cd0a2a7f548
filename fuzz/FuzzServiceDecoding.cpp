// The service's side of the signature and of the link codes on any query or `rsg` text, and the
// scrambler's round trip for any data and key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "request/DeploySettings.h"
#include "request/LinkCodes.h"
#include "request/SignedRequestDecoder.h"
#include "request/Signing.h"

namespace {

const tovan::DeploySettings &Deploy() {
    static const tovan::DeploySettings deploy = tovan::LoadDeploySettings(TOVAN_SOURCE_DIR "/demo/deploy.ini");
    return deploy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    const tovan::DeploySettings &deploy = Deploy();
    const auto query = tovan::ParseUrlQuery(input);
    tovan::DecodeSignedQuery(query, deploy.keys.requestKey, deploy.keys.tokenKey);
    tovan::LinkUnscramble(input, deploy.links);
    tovan::LinkUnscramble(tovan::PercentDecode(input), deploy.links);
    tovan::UnscrambleHex(input, deploy.keys.tokenKey);
    // The first byte chooses a key length of 0 to 31 from the rest of the input.
    if (!input.empty()) {
        const size_t keyLength = std::min<size_t>(static_cast<unsigned char>(input[0]) % 32, input.size() - 1);
        const std::string key = input.substr(1, keyLength);
        const std::string rest = input.substr(1 + keyLength);
        if (tovan::UnscrambleHex(tovan::ScrambleHex(rest, key), key) != rest) std::abort();
    }
    return 0;
}
