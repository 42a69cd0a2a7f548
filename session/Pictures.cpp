/*
 * Paints the backgrounds, button faces and logo of the small windows into pixmaps at run time, so
 * no image files are read. Each picture starts transparent and is drawn back to front, because
 * later shapes cover earlier ones. DrawWhenFirstPainted delays such work: an event filter waits
 * for the widget's first paint event, runs the drawing once and then lets that same paint go on.
 */
#include "session/Pictures.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace tovan {

namespace {

const QColor kDeepBlue(0x1f, 0x5f, 0xa8);
const QColor kLightBlue(0x4a, 0x90, 0xd9);
const QColor kPaper(0xf6, 0xf9, 0xfd);

QColor toneColour(ButtonTone tone) {
    switch (tone) {
    case ButtonTone::Primary:
        return kLightBlue;
    case ButtonTone::Danger:
        return QColor(0xd9, 0x53, 0x4f);
    // Secondary leaves the switch for the grey below, which also serves a value outside the enum.
    case ButtonTone::Secondary:
        break;
    }
    return QColor(0x8a, 0x99, 0xab);
}

// Removes itself once it has drawn; owned by the widget, so it goes with it when never painted.
class FirstPaint : public QObject {
public:
    // The widget becomes the parent, so the filter cannot outlive the widget it watches.
    FirstPaint(QWidget *widget, std::function<void()> draw) : QObject(widget), draw_(std::move(draw)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            // Removed before drawing, so a paint caused by draw_ itself cannot run it a second
            // time.
            watched->removeEventFilter(this);
            draw_();
            // Deletion waits for the event loop because this object is still inside its own
            // eventFilter.
            deleteLater();
        }
        // False passes the paint event on to the widget, which can then show the picture just set.
        return false;
    }

private:
    std::function<void()> draw_;
};

}  // namespace

void DrawWhenFirstPainted(QWidget *widget, std::function<void()> draw) {
    // Not a leak: the new object belongs to the widget and also deletes itself after drawing.
    new FirstPaint(widget, std::move(draw));
}

QPixmap WindowBackground(QSize size, const QString &title) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel pen on pixel centres; on whole coordinates,
    // antialiasing would smear the border over two pixels. A width of 392 gives edges at 0.5 and
    // 391.5.
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(kDeepBlue, 1));
    p.setBrush(kPaper);
    // Square corners: without a compositor the corners of a rounded window would show black.
    p.drawRect(frame);

    const qreal bandHeight = 34;
    QLinearGradient gradient(frame.topLeft(), QPointF(frame.left(), frame.top() + bandHeight));
    gradient.setColorAt(0, kLightBlue);
    gradient.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRectF(frame.left(), frame.top(), frame.width(), bandHeight));

    // A small coin-like mark beside the title.
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, bandHeight / 2), 8, 8);
    p.setBrush(kDeepBlue);
    p.drawEllipse(QPointF(20, bandHeight / 2), 4, 4);

    QFont font = p.font();
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The mark ends at x = 28, so the title starts 8 pixels after it and stops about 8 before the
    // right edge.
    p.drawText(QRectF(36, 0, frame.width() - 44, bandHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
    return picture;
}

QPixmap ButtonFace(QSize size, const QString &caption, ButtonTone tone) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = toneColour(tone);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, colour.lighter(115));
    gradient.setColorAt(1, colour.darker(110));
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(gradient);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 6, 6);
    QFont font = p.font();
    // A face 52 high gets 24-pixel text; below a height of 28 the minimum of 12 applies.
    font.setPixelSize(qMax(12, size.height() / 2 - 2));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, caption);
    return picture;
}

QPixmap LogoPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, kLightBlue);
    gradient.setColorAt(1, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawRect(QRectF(0, 0, size.width(), size.height()));

    // A stylised payment card with a check mark.
    const qreal h = size.height();
    // The card scales with the height alone, so a wider logo leaves more room for text. At height
    // 53 it is about 47.7 by 29.7 and ends at x = 55.7.
    const QRectF card(8, h * 0.22, h * 0.9, h * 0.56);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 4, 4);
    p.setBrush(kDeepBlue);
    p.drawRect(QRectF(card.left(), card.top() + card.height() * 0.2, card.width(), card.height() * 0.18));
    QPen tick(QColor(0x2e, 0xb8, 0x72), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    p.setBrush(Qt::NoBrush);
    QPainterPath mark;
    // The points are fractions of the card, with y growing downwards: a short stroke down to the
    // right, then a long one up.
    mark.moveTo(card.left() + card.width() * 0.3, card.top() + card.height() * 0.68);
    mark.lineTo(card.left() + card.width() * 0.45, card.top() + card.height() * 0.85);
    mark.lineTo(card.left() + card.width() * 0.75, card.top() + card.height() * 0.5);
    p.drawPath(mark);

    QFont font = p.font();
    font.setPixelSize(qMax(12, static_cast<int>(h * 0.34)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // The text area runs from 6 pixels after the card to 2 before the right edge: at 116 by 53,
    // from 61.7 to 114.
    p.drawText(QRectF(card.right() + 6, 0, size.width() - card.right() - 8, h), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("收款"));
    return picture;
}

}  // namespace tovan
