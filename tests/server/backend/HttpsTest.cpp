// HTTPS: with a certificate and key the service speaks TLS, and a bad pair
// is reported at start instead of serving.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

#include "TestDatabase.h"
#include "backend/BackendCore.h"
#include "backend/HttpService.h"

namespace backendserver {
namespace {

// Writes a fresh self-signed certificate for "localhost" and its key.
bool writeSelfSignedPair(const std::string& certificateFile, const std::string& keyFile)
{
    // A null key or certificate turns `done` false, and each later step is tied to `done` or to
    // the files it opened, so a failure falls through to the frees at the end.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    bool done = key && certificate;
    if (done) {
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        // The validity runs from now to 3600 seconds later, one hour.
        X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1,
                                   -1, 0);
        // Using the subject as the issuer is what makes the certificate self-signed. The call
        // copies the name, so the common name has to be added before it.
        X509_set_issuer_name(certificate, name);
        // The signature covers the fields set above, so signing comes last. `X509_sign` returns
        // the signature's size, and 0 on failure.
        done = X509_sign(certificate, key, EVP_sha256()) > 0;
    }
    // Nothing is created on disk when the pair could not be made.
    FILE* certificateOut = done ? std::fopen(certificateFile.c_str(), "w") : nullptr;
    FILE* keyOut = done ? std::fopen(keyFile.c_str(), "w") : nullptr;
    // The short-circuit keeps a null file from reaching the PEM writers. The key is written
    // without a cipher, so no passphrase is needed to load it.
    done = certificateOut && keyOut && PEM_write_X509(certificateOut, certificate) &&
           PEM_write_PrivateKey(keyOut, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (certificateOut)
        std::fclose(certificateOut);
    if (keyOut)
        std::fclose(keyOut);
    // Both frees accept null, so every path may run them. The certificate holds its own reference
    // to the key, which is why the key is freed separately.
    X509_free(certificate);
    EVP_PKEY_free(key);
    return done;
}

TEST(Https, ServesTlsWithTheGivenPairAndRefusesABadOne)
{
    // Declared first and so destroyed last: the store, core and service below are gone before the
    // database they work on.
    std::unique_ptr<testing_support::TestDatabase> database;
    CALLBREAK_OPEN_TEST_DATABASE(database, testing_support::DatabaseKind::sqlite);
    storage::Status status;
    auto store = storage::openStore(database->address(), status);
    ASSERT_TRUE(store) << status.message;
    StandInIdentityProvider provider("https-test-key-0123456789");
    BackendCore core(*store, provider, &provider);
    ASSERT_TRUE(core.start());

    HttpSettings settings;
    settings.host = "127.0.0.1";
    // Port 0 lets the system choose a free one; the clients ask `service.port()` for it after the
    // start.
    settings.port = 0;
    settings.threads = 4;
    settings.certificateFile = database->folder() + "/cert.pem";
    settings.keyFile = database->folder() + "/key.pem";
    ASSERT_TRUE(writeSelfSignedPair(settings.certificateFile, settings.keyFile));

    HttpService service(core);
    std::string error;
    ASSERT_TRUE(service.start(settings, error)) << error;
    httplib::SSLClient secure("127.0.0.1", service.port());
    // No authority vouches for a self-signed certificate, so with verification on the handshake
    // would fail.
    secure.enable_server_certificate_verification(false);
    auto signedIn = secure.Post("/v1/auth/anonymous", "{}", "application/json");
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status, 200);
    httplib::Client plain("127.0.0.1", service.port());
    auto refused = plain.Post("/v1/auth/anonymous", "{}", "application/json");
    // A plain request to the TLS port may get no response at all or an error response; both count
    // as refused, and only a 200 fails the test.
    EXPECT_TRUE(!refused || refused->status != 200);
    service.stop();

    // The copy keeps the good certificate and spoils only the key path, so the failed start can be
    // put down to the incomplete pair.
    HttpSettings bad = settings;
    bad.keyFile = database->folder() + "/missing-key.pem";
    HttpService badService(core);
    EXPECT_FALSE(badService.start(bad, error));
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
}

} // namespace
} // namespace backendserver
