#pragma once

#include <QString>

namespace tovan::platform {

// Protects passwords at rest for the current user: libsodium secretbox under a random key kept
// in a key file that only the user can read (mode 0600).
class SecretStore {
public:
    // The key file under the user's configuration folder.
    static QString DefaultKeyPath();

    explicit SecretStore(QString keyPath = DefaultKeyPath());

    // One line of text holding the encrypted value; empty when no key could be made, so a
    // password is never written in clear.
    QString Protect(const QString &plain) const;

    // The plain value. A value that is not in protected form, or that cannot be opened with this
    // user's key (a file of an earlier version), is taken as it stands.
    QString Unprotect(const QString &stored) const;

    // True when the stored text is in protected form (whoever's key it needs).
    static bool IsProtected(const QString &stored);

private:
    QByteArray key(bool create) const;

    QString keyPath_;
};

}  // namespace tovan::platform
