// Writes the picture shown for a title without a picture, "data05.kll" (a
// PNG despite its name), into the folder given: a grey piece of film with
// an empty frame and the words "No Picture".

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

constexpr int kWidth = 180;
constexpr int kHeight = 240;

QImage drawNoPicture()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(QColor(0xe4, 0xe5, 0xe8));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The film: a vertical strip with a row of perforations on each side.
    const QRectF strip(14, 0, kWidth - 28, kHeight);
    QLinearGradient base(strip.topLeft(), strip.topRight());
    base.setColorAt(0, QColor(0x5c, 0x5f, 0x66));
    base.setColorAt(0.5, QColor(0x6e, 0x72, 0x79));
    base.setColorAt(1, QColor(0x5c, 0x5f, 0x66));
    p.fillRect(strip, base);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe4, 0xe5, 0xe8));
    for (int y = 6; y + 10 <= kHeight; y += 20) {
        p.drawRoundedRect(QRectF(20, y, 9, 11), 2, 2);
        p.drawRoundedRect(QRectF(kWidth - 29, y, 9, 11), 2, 2);
    }

    // The empty frame, with a hint of the frames before and after it.
    p.setBrush(QColor(0x8a, 0x8e, 0x95));
    p.drawRect(QRectF(38, -20, kWidth - 76, 26));
    p.drawRect(QRectF(38, kHeight - 6, kWidth - 76, 26));
    const QRectF frame(38, 18, kWidth - 76, kHeight - 36);
    QLinearGradient glass(frame.topLeft(), frame.bottomRight());
    glass.setColorAt(0, QColor(0xc9, 0xcc, 0xd1));
    glass.setColorAt(1, QColor(0xa9, 0xad, 0xb4));
    p.setBrush(glass);
    p.drawRoundedRect(frame, 3, 3);

    // A simple landscape sign, struck through.
    const QPointF c = frame.center() - QPointF(0, 22);
    p.setPen(QPen(QColor(0x70, 0x74, 0x7b), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QRectF sign(c.x() - 30, c.y() - 22, 60, 44);
    p.drawRoundedRect(sign, 4, 4);
    QPainterPath hills;
    hills.moveTo(sign.left() + 6, sign.bottom() - 6);
    hills.lineTo(sign.left() + 22, sign.top() + 20);
    hills.lineTo(sign.left() + 34, sign.bottom() - 14);
    hills.lineTo(sign.left() + 42, sign.top() + 26);
    hills.lineTo(sign.right() - 6, sign.bottom() - 6);
    p.drawPath(hills);
    p.drawEllipse(QPointF(sign.right() - 13, sign.top() + 11), 4, 4);
    p.drawLine(QPointF(sign.left() - 6, sign.bottom() + 6), QPointF(sign.right() + 6, sign.top() - 6));

    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x4a, 0x4d, 0x53));
    p.drawText(QRectF(frame.left(), c.y() + 34, frame.width(), 24), Qt::AlignCenter, QStringLiteral("No Picture"));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkpicture <output folder>\n");
        return 2;
    }
    // Runs at build time, where there is no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    const QString out = QDir(dir).filePath(QStringLiteral("data05.kll"));
    if (!drawNoPicture().save(out, "PNG")) {
        std::fprintf(stderr, "mkpicture: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
