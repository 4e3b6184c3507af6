/*
 * Publishes a tray item on the bus and keeps it up to date. make exports an object with an adaptor
 * attached, takes a bus name for it and gives that name to the watcher; a failed step takes back
 * the ones before it. From then on the host reads the adaptor's properties, while show replaces
 * the stored picture and words and signals what changed. Clicks travel the other way, from the
 * host's call on the adaptor to the activate hook.
 */
#include "platform/App/StatusNotifierItem.hpp"

#include <unistd.h>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QImage>
#include <QList>
#include <QObject>
#include <QtEndian>
#include <atomic>

// One picture of the item as the protocol carries it: width, height and ARGB32 pixels in network
// byte order.
struct StatusItemPixmap {
  int width = 0;
  int height = 0;
  // Holds width * height * 4 bytes, row after row without padding.
  QByteArray pixels;
};
using StatusItemPixmaps = QList<StatusItemPixmap>;
// The tooltip: an icon name, pictures, a title and a text.
struct StatusItemToolTip {
  QString iconName;
  StatusItemPixmaps pictures;
  QString title;
  QString text;
};
// Lets both structures be held in a QVariant, through which Qt passes property values. The macro
// has to stand at global scope.
Q_DECLARE_METATYPE(StatusItemPixmap)
Q_DECLARE_METATYPE(StatusItemToolTip)

QDBusArgument& operator<<(QDBusArgument& argument, const StatusItemPixmap& pixmap) {
  // The order of the fields makes the D-Bus signature, here (iiay). The reading operator must take
  // them in the same order.
  argument.beginStructure();
  argument << pixmap.width << pixmap.height << pixmap.pixels;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusItemPixmap& pixmap) {
  argument.beginStructure();
  argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
  argument.endStructure();
  return argument;
}
QDBusArgument& operator<<(QDBusArgument& argument, const StatusItemToolTip& tip) {
  argument.beginStructure();
  // The signature is (sa(iiay)ss); the list of pictures is written through the picture operator
  // above.
  argument << tip.iconName << tip.pictures << tip.title << tip.text;
  argument.endStructure();
  return argument;
}
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusItemToolTip& tip) {
  argument.beginStructure();
  argument >> tip.iconName >> tip.pictures >> tip.title >> tip.text;
  argument.endStructure();
  return argument;
}

namespace tallowmere::platform {
namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");

// The static local makes this run once per process, however many items are made. Without it QtDBus
// could not marshal the properties that use these types.
void registerTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<StatusItemPixmap>();
    qDBusRegisterMetaType<StatusItemPixmaps>();
    qDBusRegisterMetaType<StatusItemToolTip>();
    return true;
  }();
  (void)registered;
}

// An empty address gives the program's shared session bus. Any other address gets a connection
// named after it, so later calls with the same address get the same connection.
QDBusConnection connection(const std::string& address) {
  if (address.empty()) return QDBusConnection::sessionBus();
  const QString name = QStringLiteral("status item ") + QString::fromStdString(address);
  auto bus = QDBusConnection::connectToBus(QString::fromStdString(address), name);
  if (bus.isConnected()) return bus;
  // A connection of that name to a bus that has gone is made afresh.
  QDBusConnection::disconnectFromBus(name);
  return QDBusConnection::connectToBus(QString::fromStdString(address), name);
}

// Gives a list of one picture, or an empty list for a null image. A 22 by 22 picture takes 22 * 22
// * 4 = 1936 bytes.
StatusItemPixmaps pixmapsOf(const QImage& picture) {
  if (picture.isNull()) return {};
  const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
  StatusItemPixmap pixmap{argb.width(), argb.height(), QByteArray(qsizetype(argb.width()) * argb.height() * 4, 0)};
  auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
    // Big-endian storage puts the bytes in the order A, R, G, B on any processor: opaque red,
    // 0xFFFF0000, is sent as FF FF 00 00.
    for (int x = 0; x < argb.width(); ++x) *out++ = qToBigEndian(line[x]);
  }
  return {pixmap};
}

}  // namespace

// The item's object on the bus: the properties the host reads and the calls it makes.
class StatusNotifierAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconName READ iconName)
  Q_PROPERTY(StatusItemPixmaps IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ iconName)
  Q_PROPERTY(QString AttentionIconName READ iconName)
  Q_PROPERTY(StatusItemToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)
  Q_PROPERTY(QString XAyatanaLabel READ label)
  Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

 public:
  StatusNotifierAdaptor(QObject* parent, QString id) : QDBusAbstractAdaptor(parent), id_(std::move(id)) {}

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return id_; }
  QString title() const { return QString::fromStdString(look_.title); }
  QString status() const { return QStringLiteral("Active"); }
  int windowId() const { return 0; }
  // An empty name leaves IconPixmap as the source of the picture. The overlay and attention names
  // read this too.
  QString iconName() const { return {}; }
  StatusItemPixmaps iconPixmap() const { return pixmaps_; }
  StatusItemToolTip toolTip() const {
    return {{}, {}, QString::fromStdString(look_.toolTipTitle), QString::fromStdString(look_.toolTipText)};
  }
  // False tells the host that a primary click should call Activate rather than open a menu.
  bool itemIsMenu() const { return false; }
  // A D-Bus object path cannot be empty, so a path at which nothing is exported here stands for
  // "no menu".
  QDBusObjectPath menu() const { return QDBusObjectPath("/NO_DBUSMENU"); }
  QString label() const { return QString::fromStdString(look_.label); }
  QString labelGuide() const { return QString::fromStdString(look_.labelGuide); }

  void show(const QImage& picture, const StatusNotifierItem::Look& look) {
    auto pixmaps = pixmapsOf(picture);
    // Both lists hold at most one picture. A differing size means that a picture came or went;
    // otherwise the pixel bytes decide, and the isEmpty test keeps index 0 from being read when
    // both are empty.
    const bool newIcon =
        pixmaps.size() != pixmaps_.size() || (!pixmaps.isEmpty() && pixmaps[0].pixels != pixmaps_[0].pixels);
    // The new words and picture are stored before a signal goes out, because a host answers a
    // signal by reading the property again.
    const auto before = std::exchange(look_, look);
    pixmaps_ = std::move(pixmaps);
    if (newIcon) emit NewIcon();
    if (look.title != before.title) emit NewTitle();
    if (look.toolTipTitle != before.toolTipTitle || look.toolTipText != before.toolTipText) emit NewToolTip();
    // This signal carries the new text itself, unlike the ones above. A change of the guide alone
    // sends it too.
    if (look.label != before.label || look.labelGuide != before.labelGuide)
      emit XAyatanaNewLabel(label(), labelGuide());
  }

  StatusNotifierItem::Hooks hooks;

 public slots:
  void Activate(int x, int y) {
    if (hooks.activate) hooks.activate(x, y);
  }
  void SecondaryActivate(int x, int y) { Activate(x, y); }
  // ContextMenu and Scroll do nothing, but having them gives the host a normal reply instead of an
  // unknown-method error.
  void ContextMenu(int, int) {}
  void Scroll(int, const QString&) {}

 signals:
  void NewTitle();
  void NewIcon();
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);
  void XAyatanaNewLabel(const QString& label, const QString& guide);

 private:
  QString id_;
  StatusNotifierItem::Look look_;
  StatusItemPixmaps pixmaps_;
};

struct StatusNotifierItem::Published {
  // QDBusConnection has no default constructor, so an unconnected one holds the place until make
  // assigns the real bus.
  QDBusConnection bus{QString()};
  QString service;
  QObject object;
  // A child of `object`, which deletes it.
  StatusNotifierAdaptor* adaptor = nullptr;
};

bool StatusNotifierItem::hostIsPresent(const std::string& address) {
  auto bus = connection(address);
  if (!bus.isConnected() || !bus.interface()) return false;
  if (!bus.interface()->isServiceRegistered(watcherService).value()) return false;
  QDBusInterface watcher(watcherService, watcherPath, watcherService, bus);
  // A watcher can run while no tray is there to show items, so its running is not enough and this
  // property decides.
  return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
}

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::make(const std::string& id, Hooks hooks,
                                                             const std::string& address) {
  registerTypes();
  auto bus = connection(address);
  if (!bus.isConnected() || !bus.interface()) return nullptr;
  static std::atomic<int> made{0};
  auto published = std::make_unique<Published>();
  published->bus = bus;
  // For process 4242 the first item is org.kde.StatusNotifierItem-4242-1 and the next ends in -2,
  // so items of one process do not collide.
  published->service = QStringLiteral("org.kde.StatusNotifierItem-%1-%2").arg(::getpid()).arg(++made);
  published->adaptor = new StatusNotifierAdaptor(&published->object, QString::fromStdString(id));
  published->adaptor->hooks = std::move(hooks);
  // Exported before the name is taken and announced, since the host may read the properties as
  // soon as it hears of the item. The path is fixed and registering fails when it is occupied, so
  // a connection carries one item at a time.
  if (!bus.registerObject(itemPath, &published->object, QDBusConnection::ExportAdaptors)) return nullptr;
  if (!bus.registerService(published->service)) {
    bus.unregisterObject(itemPath);
    return nullptr;
  }
  auto call = QDBusMessage::createMethodCall(watcherService, watcherPath, watcherService,
                                             QStringLiteral("RegisterStatusNotifierItem"));
  call << published->service;
  // Blocks the calling thread for up to 5 seconds; an error or no answer in time means no item.
  const auto answer = bus.call(call, QDBus::Block, 5'000);
  if (answer.type() != QDBusMessage::ReplyMessage) {
    bus.unregisterService(published->service);
    bus.unregisterObject(itemPath);
    return nullptr;
  }
  return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(published)));
}

StatusNotifierItem::StatusNotifierItem(std::unique_ptr<Published> published) : published_(std::move(published)) {}

StatusNotifierItem::~StatusNotifierItem() {
  // The name goes before the object, so that nobody finds the name with nothing behind it.
  published_->bus.unregisterService(published_->service);
  published_->bus.unregisterObject(itemPath);
}

void StatusNotifierItem::show(const QImage& picture, const Look& look) { published_->adaptor->show(picture, look); }

std::string StatusNotifierItem::serviceName() const { return published_->service.toStdString(); }

}  // namespace tallowmere::platform

#include "StatusNotifierItem.moc"
