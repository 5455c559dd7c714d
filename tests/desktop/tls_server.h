#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <stdexcept>
#include <string>

namespace kestrune {

// A server on loopback whose certificate nobody vouches for. It counts the requests that reach it.
class TlsServer {
public:
    TlsServer() {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificate()));
        configuration.setPrivateKey(QSslKey(key(), QSsl::Ec));
        server_.setSslConfiguration(configuration);
        QObject::connect(&server_, &QSslServer::startedEncryptionHandshake, &server_,
                         [this] { ++connections_; });
        QObject::connect(&server_, &QSslServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* const socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    ++requests_;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                });
            }
        });
        if (!server_.listen(QHostAddress::LocalHost))
            throw std::runtime_error("no port for the test server");
    }

    [[nodiscard]] std::string url() const {
        return "https://127.0.0.1:" + std::to_string(server_.serverPort()) + "/";
    }
    [[nodiscard]] int requests() const { return requests_; }
    [[nodiscard]] int connections() const { return connections_; } // that were tried

private:
    // Made for this test alone; worth nothing anywhere.
    static QByteArray key() {
        return R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgadamvs0OnhcTI3QL
mhFdEOa4AfqCzG3sLySm7ZOu+mShRANCAARjOr29XRz1Ntp2NyizB4VP1LYugPu7
7wT6iUiVZ6yflD9MJj6DrKUgUr+iu8iqoQVe//E8LJa2a0lWMGQMsPQU
-----END PRIVATE KEY-----
)";
    }
    static QByteArray certificate() {
        return R"(-----BEGIN CERTIFICATE-----
MIIBmjCCAUGgAwIBAgIUYbzFuBiTx4Kh1Lney7MTSdB0r/owCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJbG9jYWxob3N0MCAXDTI2MTEyMTE3MTcxNFoYDzIxMjYxMDI4
MTcxNzE0WjAUMRIwEAYDVQQDDAlsb2NhbGhvc3QwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARjOr29XRz1Ntp2NyizB4VP1LYugPu77wT6iUiVZ6yflD9MJj6DrKUg
Ur+iu8iqoQVe//E8LJa2a0lWMGQMsPQUo28wbTAdBgNVHQ4EFgQU9NNCdNjgJ+6y
OPxteoVZTImqrVQwHwYDVR0jBBgwFoAU9NNCdNjgJ+6yOPxteoVZTImqrVQwDwYD
VR0TAQH/BAUwAwEB/zAaBgNVHREEEzARgglsb2NhbGhvc3SHBH8AAAEwCgYIKoZI
zj0EAwIDRwAwRAIgKd0zDiBLpxK4pK4BVu3qGvl2jpEVk+PvfvIN2l1TCkoCIHu7
F0hXpysFkUXpICVbVz+pBmd8bpparFNjvkpvFE2Q
-----END CERTIFICATE-----
)";
    }

    QSslServer server_;
    int requests_ = 0;
    int connections_ = 0;
};

} // namespace kestrune
