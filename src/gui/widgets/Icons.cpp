/*
 * Draws the program's own pictures at run time with QPainter and hands out cached QIcons for
 * commands, site states, messaging networks, address kinds and the application itself. Most
 * pictures are round badges: a shaded disc in one colour with a white glyph, made by Badge at
 * several pixel sizes. Some commands take the current style's standard icons instead. Each public
 * function keeps a function-local cache keyed by its argument, so a picture is painted at most
 * once per key. Command icons are also wrapped in a deferred engine, so painting waits until a
 * view first needs the pixels.
 */
#include "widgets/Icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <array>
#include <functional>
#include <optional>
#include <map>

namespace skimbolt::gui {

namespace {

// A new QPixmap's contents are undefined, so it is cleared to transparent before anything is
// drawn; otherwise the corners outside the shapes would show garbage.
QPixmap Canvas(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// The bolt over a blue disc, as in the installed SVG icon.
QPixmap DrawApplicationIcon(int size) {
  QPixmap pixmap = Canvas(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // All coordinates below use a 128-unit square, scaled to the requested size: for 16 pixels the
  // factor is 0.125, so the disc's radius of 44 becomes 5.5 pixels.
  p.scale(size / 128.0, size / 128.0);
  QLinearGradient disc(0, 12, 0, 100);
  disc.setColorAt(0, QColor(0x4f, 0x8f, 0xd8));
  disc.setColorAt(1, QColor(0x1d, 0x4f, 0x91));
  // The handle is drawn first so the disc covers its inner end. save/restore limits the translate
  // and rotate to the handle, so the disc and bolt use unrotated coordinates.
  p.save();
  p.translate(94, 104);
  p.rotate(-45);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x12, 0x32, 0x5c));
  p.drawRoundedRect(QRectF(-8, -20, 16, 40), 6, 6);
  p.restore();
  p.setPen(QPen(QColor(0x12, 0x32, 0x5c), 6));
  p.setBrush(disc);
  p.drawEllipse(QPointF(56, 56), 44, 44);
  QPainterPath bolt;
  bolt.moveTo(63, 20);
  bolt.lineTo(36, 62);
  bolt.lineTo(54, 62);
  bolt.lineTo(46, 94);
  bolt.lineTo(78, 48);
  bolt.lineTo(59, 48);
  bolt.closeSubpath();
  QLinearGradient gold(0, 20, 0, 94);
  gold.setColorAt(0, QColor(0xff, 0xe6, 0x80));
  gold.setColorAt(1, QColor(0xf2, 0xa5, 0x16));
  p.setPen(QPen(QColor(0x8a, 0x5a, 0x00), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(gold);
  p.drawPath(bolt);
  return pixmap;
}

// Taken from the style in use when called, so these icons follow the platform's look.
QIcon Standard(QStyle::StandardPixmap pixmap) { return QApplication::style()->standardIcon(pixmap); }

// A round badge with a glyph: the family of the program's own pictures.
enum class TGlyph { Plus, Minus, Pencil, Globe, Page, Play, Stop, Gear, Filter, Clipboard, Recycle, Star, Info };

QIcon Badge(QColor colour, TGlyph glyph) {
  QIcon icon;
  // Each size is painted separately, not scaled from one image, so pen widths stay whole-pixel
  // sharp. QIcon picks the closest pixmap for a requested size.
  for (int size : {16, 24, 32, 48}) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QRadialGradient fill(QPointF(s * 0.35, s * 0.3), s * 0.7);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour);
    // The outline is at least 1 pixel: s/20 gives 0.8 at 16, raised to 1, and 2.4 at 48.
    p.setPen(QPen(colour.darker(160), std::max(1.0, s / 20)));
    p.setBrush(fill);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    // The glyph stroke is at least 1.5: 16 gives 1.78, 48 gives 5.33.
    QPen white(Qt::white, std::max(1.5, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(white);
    p.setBrush(Qt::NoBrush);
    const QPointF c(s / 2, s / 2);
    // Glyphs are sized from this half-extent around the centre: at 32 pixels r is 7.68, so the
    // plus spans 15.36 pixels each way.
    const qreal r = s * 0.24;
    switch (glyph) {
      case TGlyph::Plus:
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        break;
      case TGlyph::Minus: p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y())); break;
      case TGlyph::Pencil: p.drawLine(QPointF(c.x() - r, c.y() + r), QPointF(c.x() + r, c.y() - r)); break;
      case TGlyph::Globe:
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.45, r);
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        break;
      case TGlyph::Page: p.drawRect(QRectF(c.x() - r * 0.7, c.y() - r, r * 1.4, r * 2)); break;
      case TGlyph::Play: {
        // Play, Stop and Star are filled white; the other glyphs are white outlines on the disc.
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        QPolygonF tri{{c.x() - r * 0.6, c.y() - r}, {c.x() + r, c.y()}, {c.x() - r * 0.6, c.y() + r}};
        p.drawPolygon(tri);
        break;
      }
      case TGlyph::Stop:
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(c.x() - r * 0.8, c.y() - r * 0.8, r * 1.6, r * 1.6));
        break;
      case TGlyph::Gear:
        p.drawEllipse(c, r * 0.55, r * 0.55);
        for (int i = 0; i < 8; ++i) {
          // Each spoke is drawn straight down from the centre after rotating i*45 degrees;
          // save/restore returns to the unrotated frame, so the eight rotations do not add up.
          p.save();
          p.translate(c);
          p.rotate(i * 45);
          p.drawLine(QPointF(0, r * 0.7), QPointF(0, r * 1.05));
          p.restore();
        }
        break;
      case TGlyph::Filter: {
        QPolygonF funnel{{c.x() - r, c.y() - r}, {c.x() + r, c.y() - r}, {c.x() + r * 0.2, c.y()},
                         {c.x() + r * 0.2, c.y() + r}, {c.x() - r * 0.2, c.y() + r * 0.7}, {c.x() - r * 0.2, c.y()}};
        p.drawPolygon(funnel);
        break;
      }
      case TGlyph::Clipboard:
        p.drawRect(QRectF(c.x() - r * 0.75, c.y() - r * 0.8, r * 1.5, r * 1.9));
        p.drawLine(QPointF(c.x() - r * 0.3, c.y() - r), QPointF(c.x() + r * 0.3, c.y() - r));
        break;
      case TGlyph::Recycle:
        // Qt arc angles are in sixteenths of a degree: the arc starts at 30 degrees and runs 300,
        // leaving a 60-degree gap.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 30 * 16, 300 * 16);
        break;
      case TGlyph::Star: {
        QPolygonF star;
        // Ten points at 36-degree steps, alternating outer radius 1.05r and inner 0.45r. The -90
        // offset puts the first outer point straight up.
        for (int i = 0; i < 10; ++i) {
          const qreal radius = i % 2 ? r * 0.45 : r * 1.05;
          const qreal a = (i * 36 - 90) * 3.14159265 / 180;
          star << QPointF(c.x() + radius * std::cos(a), c.y() + radius * std::sin(a));
        }
        p.setBrush(Qt::white);
        p.drawPolygon(star);
        break;
      }
      case TGlyph::Info:
        p.drawLine(QPointF(c.x(), c.y() - r * 0.1), QPointF(c.x(), c.y() + r));
        p.drawPoint(QPointF(c.x(), c.y() - r * 0.7));
        break;
    }
    icon.addPixmap(pixmap);
  }
  return icon;
}

const QColor kGreen(0x3c, 0xa5, 0x3c), kRed(0xcc, 0x33, 0x33), kBlue(0x2f, 0x6f, 0xc0), kOrange(0xe8, 0x8a, 0x1a),
    kGrey(0x80, 0x88, 0x90), kPurple(0x80, 0x4f, 0xb3), kTeal(0x21, 0x96, 0x8f);

}  // namespace

QIcon ApplicationIcon() {
  // The lambda runs only on the first call; later calls return the same icon.
  static const QIcon icon = [] {
    QIcon result;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) result.addPixmap(DrawApplicationIcon(size));
    return result;
  }();
  return icon;
}

namespace {

// An icon made the first time something asks to see it. The window gives
// every command its icon when it is built, but its first paint shows only a
// few of them (the first ribbon tab): the others (menus, other tabs) are
// drawn or loaded when they are first shown, not while the program starts.
class TDeferredIconEngine final : public QIconEngine {
 public:
  // make_ is not called here; it is called from Icon() on the first request for pixels, sizes or
  // nullness.
  explicit TDeferredIconEngine(std::function<QIcon()> make) : make_(std::move(make)) {}

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Icon().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return Icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Icon().availableSizes(mode, state);
  }
  // Asking whether the icon is null builds it, since only the made icon can answer.
  bool isNull() override { return Icon().isNull(); }
  QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
  // Qt calls clone when an icon detaches. The copy shares make_ and takes the made icon if there
  // is one, so a clone of an unused engine still defers its drawing.
  QIconEngine *clone() const override {
    auto *copy = new TDeferredIconEngine(make_);
    copy->icon_ = icon_;
    return copy;
  }

 private:
  const QIcon &Icon() {
    // An empty optional marks "not made yet", so make_ runs at most once per engine even if it
    // returns a null icon.
    if (!icon_) icon_ = make_();
    return *icon_;
  }
  std::function<QIcon()> make_;
  std::optional<QIcon> icon_;
};

QIcon MakeActionIcon(TAction action) {
  QIcon icon;
  using enum TAction;
  switch (action) {
    case NewSession: icon = Standard(QStyle::SP_FileIcon); break;
    case OpenSession: case AddSession: icon = Standard(QStyle::SP_DialogOpenButton); break;
    case SaveSession: case SaveSessionAs: icon = Standard(QStyle::SP_DialogSaveButton); break;
    case DeleteMRU: icon = Standard(QStyle::SP_TrashIcon); break;
    case Fermer: icon = Standard(QStyle::SP_DialogCloseButton); break;
    case AddSite: icon = Badge(kGreen, TGlyph::Plus); break;
    case EditSite: icon = Badge(kBlue, TGlyph::Pencil); break;
    case DeleteSite: icon = Badge(kRed, TGlyph::Minus); break;
    case Explore: icon = Badge(kTeal, TGlyph::Globe); break;
    case ExplorePage: icon = Badge(kTeal, TGlyph::Page); break;
    case CutSite: case CopySite: case PasteSite: icon = Badge(kOrange, TGlyph::Clipboard); break;
    case ReinjectSite: icon = Badge(kOrange, TGlyph::Recycle); break;
    case Execute: icon = Badge(kGreen, TGlyph::Play); break;
    case Stop: icon = Badge(kRed, TGlyph::Stop); break;
    case Option: icon = Badge(kGrey, TGlyph::Gear); break;
    case ExportSiteAsText: case ExportSiteAsClipBoard: case ExportSiteAsHTF: case ExportSiteAsXLS:
    case ExportSiteAsXML: case ExportMailAsSimpleXLS: case ExportMailAsText: case ExportMailAsClipBoard:
    case ExportMailAsHTF: case ExportMailAsXLS: case ExportMailAsXML: icon = Standard(QStyle::SP_ArrowRight); break;
    case ImportSiteAsText: icon = Standard(QStyle::SP_ArrowLeft); break;
    case ShowLogForm: icon = Standard(QStyle::SP_FileDialogDetailedView); break;
    case ShowResultBox: icon = Standard(QStyle::SP_FileDialogInfoView); break;
    case RefreshHigh: case RefreshMedium: case RefreshLow: icon = Standard(QStyle::SP_BrowserReload); break;
    case ViewStyleIcon: icon = Standard(QStyle::SP_FileDialogContentsView); break;
    case ViewStyleSmallIcon: icon = Standard(QStyle::SP_FileDialogListView); break;
    case ViewStyleList: icon = Standard(QStyle::SP_FileDialogListView); break;
    case ViewStyleReport: icon = Standard(QStyle::SP_FileDialogDetailedView); break;
    case Help: icon = Standard(QStyle::SP_DialogHelpButton); break;
    case HomePage: case Support: case Solutions: icon = Badge(kBlue, TGlyph::Globe); break;
    case CLUF: icon = Badge(kGrey, TGlyph::Page); break;
    case Update: icon = Badge(kGreen, TGlyph::Recycle); break;
    case WhatsNew: icon = Badge(kOrange, TGlyph::Star); break;
    case About: icon = Badge(kBlue, TGlyph::Info); break;
    // Every action without its own case, the rule lists among them, gets the purple filter badge.
    default: icon = Badge(kPurple, TGlyph::Filter); break;  // the rule lists
  }
  return icon;
}

}  // namespace

QIcon ActionIcon(TAction action) {
  // Each action keeps one QIcon; copies share its engine, so the picture is drawn once however
  // often the action's icon is asked for.
  static std::map<TAction, QIcon> cache;
  auto found = cache.find(action);
  if (found != cache.end()) return found->second;
  QIcon icon(new TDeferredIconEngine([action] { return MakeActionIcon(action); }));
  cache.emplace(action, icon);
  return icon;
}

QIcon SiteStateIcon(int state) {
  static std::array<QIcon, 17> cache;
  // States 0 to 15 each have a slot; any other value, such as -1 or 20, uses slot 16.
  const std::size_t index = state >= 0 && state <= 15 ? static_cast<std::size_t>(state) : 16;
  // A null entry means "not made yet"; Badge always adds pixmaps, so a made entry is never null.
  if (!cache[index].isNull()) return cache[index];
  // queued, walking, terminated, no response, black-listed, walker rules,
  // paused, canceled, timed out, forbidden, media refused, redirected,
  // header inaccessible, thread error, recycling, unknown.
  static const std::array<std::pair<QColor, TGlyph>, 17> looks{{
      {kGrey, TGlyph::Plus}, {kGreen, TGlyph::Play}, {kBlue, TGlyph::Star}, {kRed, TGlyph::Minus},
      {QColor(0x33, 0x33, 0x33), TGlyph::Stop}, {kPurple, TGlyph::Filter}, {kOrange, TGlyph::Stop},
      {kGrey, TGlyph::Stop}, {kRed, TGlyph::Recycle}, {kRed, TGlyph::Stop}, {kOrange, TGlyph::Page},
      {kTeal, TGlyph::Globe}, {kRed, TGlyph::Page}, {kOrange, TGlyph::Gear}, {kOrange, TGlyph::Recycle},
      {kGrey, TGlyph::Info}, {kGrey, TGlyph::Info},
  }};
  cache[index] = Badge(looks[index].first, looks[index].second);
  return cache[index];
}

QIcon NetworkIcon(int network) {
  static std::array<QIcon, 9> cache;
  // Networks 0 to 7 have their own colour; any other value uses slot 8, grey.
  const std::size_t index = network >= 0 && network <= 7 ? static_cast<std::size_t>(network) : 8;
  if (!cache[index].isNull()) return cache[index];
  static const std::array<QColor, 9> colours{{QColor(0x1e, 0x88, 0xe5), QColor(0x43, 0xa0, 0x47), QColor(0xf9, 0xa8, 0x25),
                                              QColor(0x00, 0xac, 0xc1), QColor(0xe5, 0x39, 0x35), QColor(0x8e, 0x24, 0xaa),
                                              QColor(0x7c, 0xb3, 0x42), QColor(0x3f, 0x51, 0xb5), kGrey}};
  QIcon icon;
  for (int size : {16, 24, 32}) {
    QPixmap pixmap = Canvas(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(colours[index].darker(150), 1));
    p.setBrush(colours[index]);
    // A speech bubble.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(s * 0.08, s * 0.1, s * 0.84, s * 0.62), s * 0.2, s * 0.2);
    QPolygonF tail{{s * 0.3, s * 0.66}, {s * 0.22, s * 0.92}, {s * 0.52, s * 0.68}};
    bubble.addPolygon(tail);
    // simplified() merges the tail into the rounded rectangle, so the outline is drawn once around
    // the union without a line across the join.
    p.drawPath(bubble.simplified());
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Three dots at 0.3, 0.5 and 0.7 of the width, on the bubble's middle line.
    for (int dot = 0; dot < 3; ++dot) p.drawEllipse(QPointF(s * (0.3 + dot * 0.2), s * 0.41), s * 0.06, s * 0.06);
    icon.addPixmap(pixmap);
  }
  cache[index] = icon;
  return icon;
}

namespace {

// The document kinds of the address box, in index order (pairs from 1).
enum class TUrlKind { Any = 0, Text = 1, Php = 2, Asp = 3, Html = 4, Pdf = 5 };

// A page with its corner folded, marked by kind: ruled lines for text and
// PDF, angle brackets for the server and markup pages, a coloured band
// below; a padlock at its foot when the address is secure.
QPixmap DrawUrlPage(int size, TUrlKind kind, bool secure) {
  QPixmap pixmap = Canvas(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // At 16 pixels the page runs from x 2.56 to 12.48 and y 0.96 to 15.04, with a 3.52-pixel fold.
  const qreal left = s * 0.16, right = s * 0.78, top = s * 0.06, bottom = s * 0.94, fold = s * 0.22;
  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(right - fold, top);
  page.lineTo(right, top + fold);
  page.lineTo(right, bottom);
  page.lineTo(left, bottom);
  page.closeSubpath();
  p.setPen(QPen(QColor(0x5a, 0x64, 0x70), std::max(1.0, s / 16)));
  p.setBrush(Qt::white);
  p.drawPath(page);
  // These two lines draw the fold's crease, the edges of the cut-off corner.
  p.drawLine(QPointF(right - fold, top), QPointF(right - fold, top + fold));
  p.drawLine(QPointF(right - fold, top + fold), QPointF(right, top + fold));
  QColor colour = kGrey;
  switch (kind) {
    case TUrlKind::Any: colour = kBlue; break;
    case TUrlKind::Text: colour = kGrey; break;
    case TUrlKind::Php: colour = kPurple; break;
    case TUrlKind::Asp: colour = kTeal; break;
    case TUrlKind::Html: colour = kOrange; break;
    case TUrlKind::Pdf: colour = kRed; break;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The band is inset s/32 from each side so it stays inside the page outline.
  p.drawRect(QRectF(left + s / 32, bottom - s * 0.2, right - left - s / 16, s * 0.2 - s / 32));
  QPen mark(colour.darker(120), std::max(1.0, s / 14), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(mark);
  p.setBrush(Qt::NoBrush);
  const qreal middle = (left + right) / 2, glyphTop = top + fold * 1.1, glyphBottom = bottom - s * 0.28;
  if (kind == TUrlKind::Text || kind == TUrlKind::Pdf || kind == TUrlKind::Any) {
    // Any gets two lines, text and PDF three, spread evenly between the fold and the band.
    const int lines = kind == TUrlKind::Any ? 2 : 3;
    for (int i = 0; i < lines; ++i) {
      const qreal y = glyphTop + (glyphBottom - glyphTop) * (i + 0.5) / lines;
      p.drawLine(QPointF(left + s * 0.1, y), QPointF(right - s * 0.1, y));
    }
  } else {
    // The other kinds get a pair of angle brackets, "<" and ">", centred on the page and as tall
    // as the glyph area.
    const qreal h = (glyphBottom - glyphTop) / 2, y = glyphTop + h, w = s * 0.12;
    p.drawPolyline(QPolygonF{{middle - w * 0.4, y - h}, {middle - w * 1.6, y}, {middle - w * 0.4, y + h}});
    p.drawPolyline(QPolygonF{{middle + w * 0.4, y - h}, {middle + w * 1.6, y}, {middle + w * 0.4, y + h}});
  }
  if (secure) {
    // The padlock sits in the bottom-right corner, 0.38 by 0.28 of the size, with its shackle arc
    // drawn above the body.
    const qreal lw = s * 0.38, lh = s * 0.28, lx = s - lw - s * 0.02, ly = s - lh - s * 0.02;
    p.setPen(QPen(QColor(0x7a, 0x55, 0x00), std::max(1.0, s / 14)));
    p.drawArc(QRectF(lx + lw * 0.2, ly - lh * 0.7, lw * 0.6, lh * 1.2), 0, 180 * 16);
    p.setBrush(QColor(0xf2, 0xb8, 0x22));
    p.setPen(QPen(QColor(0x7a, 0x55, 0x00), std::max(1.0, s / 20)));
    p.drawRoundedRect(QRectF(lx, ly, lw, lh), s / 24, s / 24);
  }
  return pixmap;
}

}  // namespace

QIcon UrlKindIcon(int index) {
  static std::map<int, QIcon> cache;
  // Indices outside 0 to 12 fall back to 1.
  if (index < 0 || index > 12) index = 1;
  auto found = cache.find(index);
  if (found != cache.end()) return found->second;
  QIcon icon;
  if (index == 0) {
    icon = Badge(kTeal, TGlyph::Globe);
  } else {
    // Indices pair up from 1: kind is (index-1)/2 and even indices are secure. Index 3 is Text and
    // 4 secure Text; 11 is Pdf and 12 secure Pdf. Index 0 is the globe badge instead.
    const auto kind = static_cast<TUrlKind>((index - 1) / 2);
    const bool secure = index % 2 == 0;
    for (int size : {16, 24, 32}) icon.addPixmap(DrawUrlPage(size, kind, secure));
  }
  cache.emplace(index, icon);
  return icon;
}

}  // namespace skimbolt::gui
