#include "request/exchange/AheadConnection.h"

#include "request/exchange/ConnectAhead.h"
#include "request/exchange/CurlLibrary.h"
#include "request/exchange/HttpSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <map>

namespace tovan {

namespace {

std::atomic<int> lifetimeMs{kDefaultAheadLifetimeMs};

// The connections offered, one per service origin.
struct Pool {
    std::mutex mutex;
    std::map<QByteArray, AheadConnection *> offered;
};

Pool &ThePool() {
    static Pool pool;
    return pool;
}

// Takes `connection` off the offer; true when it was on offer.
bool Withdraw(const QByteArray &origin, const AheadConnection *connection) {
    Pool &pool = ThePool();
    std::lock_guard lock(pool.mutex);
    const auto found = pool.offered.find(origin);
    if (found == pool.offered.end() || found->second != connection)
        return false;
    pool.offered.erase(found);
    return true;
}

// The connections nobody took are closed with the application, on its thread.
void CloseOffered() {
    Pool &pool = ThePool();
    std::map<QByteArray, AheadConnection *> offered;
    {
        std::lock_guard lock(pool.mutex);
        offered.swap(pool.offered);
    }
    for (const auto &[origin, connection] : offered)
        delete connection;
}

}  // namespace

int AheadLifetimeMs() {
    return lifetimeMs.load();
}

void SetAheadLifetimeMs(int milliseconds) {
    lifetimeMs.store(milliseconds);
}

AheadConnection::AheadConnection(QByteArray origin) : origin_(std::move(origin)) {
    lifetime_.setSingleShot(true);
    connect(&lifetime_, &QTimer::timeout, this, &AheadConnection::expire);
    connect(&connector_, &CurlConnector::settled, this, [this] {
        std::optional<CurlConnection> connection = connector_.Take();
        const bool made = connection.has_value();
        {
            std::lock_guard lock(mutex_);
            ready_ = std::move(connection);
            settled_ = true;
        }
        if (made)
            lifetime_.start(AheadLifetimeMs());
        else if (Withdraw(origin_, this))
            deleteLater();   // the next call tries again
        emit settled();
    });
}

void AheadConnection::Open() {
    connector_.Open(origin_, kDefaultTransportTimeoutMs);
}

std::optional<CurlConnection> AheadConnection::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(ready_, std::nullopt);
}

bool AheadConnection::IsSettled() const {
    std::lock_guard lock(mutex_);
    return settled_;
}

void AheadConnection::expire() {
    if (Withdraw(origin_, this))
        deleteLater();
}

namespace {

// The program's first window shows before libcurl is loaded, and its first picture must not wait
// for curl's libraries: on the program's own thread they load on a thread of their own, and the
// addresses are asked for once they are in (the settings may have been read meanwhile).
void ConnectAheadOnceLoaded(const AheadUrls &urls) {
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        Curl();
    if (CurlLoaded()) {
        ConnectAhead(urls());
        return;
    }
    static std::atomic<bool> loading{false};
    if (loading.exchange(true))
        return;
    // Loading takes the loader's lock that the window's own first picture may need (plugins,
    // fonts): it waits until that picture is surely drawn. Nobody types a password that fast.
    constexpr int kAfterFirstPictureMs = 300;
    QTimer::singleShot(kAfterFirstPictureMs, application, [urls] {
        QThread *loader = QThread::create([] { Curl(); });
        QObject::connect(loader, &QThread::finished, QCoreApplication::instance(), [urls] { ConnectAhead(urls()); });
        QObject::connect(loader, &QThread::finished, loader, &QObject::deleteLater);
        loader->start();
    });
}

}  // namespace

void ConnectAhead(const QString &url) {
    if (!CurlLoaded()) {
        ConnectAheadOnceLoaded([url] { return QStringList{url}; });
        return;
    }
    const std::optional<WireAddress> address = ParseWireAddress(url.toUtf8(), nullptr);
    if (!address)
        return;
    static std::once_flag closeAtExit;
    std::call_once(closeAtExit, [] { qAddPostRoutine(CloseOffered); });
    Pool &pool = ThePool();
    AheadConnection *connection = nullptr;
    {
        std::lock_guard lock(pool.mutex);
        if (pool.offered.count(address->origin))
            return;
        connection = new AheadConnection(address->origin);
        pool.offered.emplace(address->origin, connection);
    }
    // Outside the lock: a connection refused at once settles, and withdraws itself, inside Open.
    connection->Open();
}

void ConnectAhead(const QStringList &urls) {
    for (const QString &url : urls)
        ConnectAhead(url);
}

namespace {

// Watches a window and, once it has shown, the objects inside it (the field that has the focus
// gets the keys, not the window).
class TypingWatch : public QObject {
public:
    TypingWatch(QObject *window, AheadUrls urls) : QObject(window), window_(window), urls_(std::move(urls)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            ConnectAheadOnceLoaded(urls_);
        } else if (watched == window_ && event->type() == QEvent::Show) {
            // Installing a filter twice keeps one: fields made since the last show join.
            for (QObject *inside : window_->findChildren<QObject *>())
                if (inside->isWidgetType())
                    inside->installEventFilter(this);
            ConnectAheadOnceLoaded(urls_);
        }
        return false;
    }

private:
    QObject *window_;
    AheadUrls urls_;
};

}  // namespace

void ConnectAheadWhileTyping(QObject *window, AheadUrls urls) {
    new TypingWatch(window, std::move(urls));
}

AheadClaim ClaimAhead(const QByteArray &origin) {
    Pool &pool = ThePool();
    std::lock_guard lock(pool.mutex);
    const auto found = pool.offered.find(origin);
    if (found == pool.offered.end())
        return {};
    AheadConnection *connection = found->second;
    AheadClaim claim;
    if (connection->IsSettled()) {
        claim.ready = connection->Take();
        connection->deleteLater();
    } else if (connection->thread() == QThread::currentThread()) {
        claim.opening = connection;
    } else {
        return {};   // opening on another thread's loop: this request connects on its own
    }
    pool.offered.erase(found);
    return claim;
}

}  // namespace tovan
