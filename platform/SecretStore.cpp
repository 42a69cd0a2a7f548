/*
 * Encrypts texts with libsodium's secretbox under a key that is read from its file at each call.
 * Protect makes the key file if there is none and returns a prefix followed by the Base64 of
 * nonce, MAC and ciphertext. Unprotect takes that form apart again and hands back its input
 * unchanged when a step fails.
 */
#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan::platform {

namespace {

const QString kPrefix = QStringLiteral("sb1:");

bool sodiumReady() {
    // A function-local static is initialised once, even when several threads arrive together.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray readKeyFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Asking for one byte more than the key length exposes a file that is too long: it yields 33
    // bytes and fails the size check, where a read of 32 would pass.
    const QByteArray bytes = file.read(crypto_secretbox_KEYBYTES + 1);
    return bytes.size() == static_cast<int>(crypto_secretbox_KEYBYTES) ? bytes : QByteArray();
}

// Creates the key file with mode 0600 from the start; when another process made it first, its key wins.
QByteArray createKeyFile(const QString &path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return readKeyFile(path);
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    randombytes_buf(key.data(), key.size());
    const bool written = ::write(fd, key.constData(), key.size()) == key.size();
    ::close(fd);
    if (!written) {
        // A partial file left behind would fail every later read and also block creation, because
        // O_EXCL refuses an existing path.
        QFile::remove(path);
        return {};
    }
    return key;
}

}  // namespace

QString SecretStore::DefaultKeyPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("tovan/secret.key"));
}

SecretStore::SecretStore(QString keyPath) : keyPath_(std::move(keyPath)) {}

QByteArray SecretStore::key(bool create) const {
    if (!sodiumReady())
        return {};
    QByteArray existing = readKeyFile(keyPath_);
    // Protect passes true and Unprotect false, since a newly made key could not open anything
    // stored earlier.
    if (!existing.isEmpty() || !create)
        return existing;
    return createKeyFile(keyPath_);
}

QString SecretStore::Protect(const QString &plain) const {
    const QByteArray secretKey = key(true);
    if (secretKey.isEmpty())
        return {};
    const QByteArray message = plain.toUtf8();
    // Nonce (24 bytes), MAC (16), then ciphertext as long as the message: a 5-byte text gives 45
    // bytes, or 60 Base64 characters.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto *nonce = reinterpret_cast<unsigned char *>(box.data());
    // secretbox needs a different nonce for each message under one key; it also makes equal texts
    // encrypt differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(message.constData()), message.size(), nonce,
                          reinterpret_cast<const unsigned char *>(secretKey.constData()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

bool SecretStore::IsProtected(const QString &stored) { return stored.startsWith(kPrefix); }

QString SecretStore::Unprotect(const QString &stored) const {
    if (!IsProtected(stored))
        return stored;
    // Broken Base64 decodes to an empty array, which the length check below turns away.
    const QByteArray box = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    const QByteArray secretKey = key(false);
    // The length check also keeps the sizes computed below from going negative; exactly 40 bytes
    // is an encrypted empty text.
    if (secretKey.isEmpty() || box.size() < static_cast<int>(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return stored;
    const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
    const qsizetype cipherSize = box.size() - crypto_secretbox_NONCEBYTES;
    QByteArray message(cipherSize - crypto_secretbox_MACBYTES, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES, cipherSize, nonce,
                                   reinterpret_cast<const unsigned char *>(secretKey.constData())) != 0)
        return stored;
    return QString::fromUtf8(message);
}

}  // namespace tovan::platform
