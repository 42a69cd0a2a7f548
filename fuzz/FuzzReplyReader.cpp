// The reader of replies on connections opened ahead, on any bytes a service (or anything posing
// as one) could send, cut into pieces anywhere: no crash, never more body than the cap, and a
// reply taken as whole has a status.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "request/exchange/ReplyReader.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte chooses the cap, the second where the bytes are cut into pieces.
    const qint64 cap = qint64(data[0]) * 16;
    const std::size_t piece = std::size_t(data[1] % 32) + 1;
    const char *bytes = reinterpret_cast<const char *>(data + 2);
    size -= 2;
    tovan::ReplyReader reader(cap);
    qint64 body = 0;
    tovan::ReplyReader::Progress progress = tovan::ReplyReader::Progress::More;
    for (std::size_t at = 0; at < size && progress == tovan::ReplyReader::Progress::More; at += piece) {
        progress = reader.Take(QByteArrayView(bytes + at, qsizetype(std::min(piece, size - at))));
        body += reader.TakeBody().size();
    }
    if (progress == tovan::ReplyReader::Progress::More) progress = reader.Closed();
    body += reader.TakeBody().size();
    Check(body <= cap);
    if (progress == tovan::ReplyReader::Progress::Whole) Check(reader.Status() >= 200 && reader.HeadWhole());
    if (progress == tovan::ReplyReader::Progress::Refused) Check(!reader.Refusal().isEmpty());
    reader.StatusLine();
    reader.Location();
    reader.ContentLength();
    return 0;
}
