#pragma once
// The exchange's trust in service certificates beside the system store (SetExtraCaFile in
// HttpSettings.h). Inside the exchange only.

namespace tovan {

// True when an extra CA bundle is set.
bool HasExtraCertificates();

// Adds the extra CA's certificates to the certificate store of an OpenSSL context (SSL_CTX *),
// whose store trusts the system's CAs as well.
void TrustExtraCertificates(void *sslContext);

}  // namespace tovan
