#include "app/about.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardolin::ui {

namespace {

// The product's picture: a name server with its tree of zones.
QPixmap productPicture() {
    // Only the background and the root's x follow s. The branches and leaves have fixed pixel
    // positions, so a change of s alone would leave them off centre.
    const int s = 96;
    QPixmap pm(s, s);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, s, s);
    g.setColorAt(0, QColor(30, 90, 160));
    g.setColorAt(1, QColor(10, 40, 90));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, s - 4, s - 4), 14, 14);

    // The tree: a root, two branches, four leaves.
    p.setPen(QPen(QColor(200, 225, 255), 2.5));
    const QPointF root(s / 2.0, 20), a(26, 48), b(70, 48);
    p.drawLine(root, a);
    p.drawLine(root, b);
    // Each branch reaches 12 pixels to either side: a at x 26 leads to leaves at 14 and 38, b at x
    // 70 to leaves at 58 and 82. The lines end at y 74, inside the circles drawn later around y
    // 76, which cover the ends.
    for (QPointF parent : {a, b})
        for (double dx : {-12.0, 12.0}) p.drawLine(parent, QPointF(parent.x() + dx, 74));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 80));
    p.drawEllipse(root, 7, 7);
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(a, 5.5, 5.5);
    p.drawEllipse(b, 5.5, 5.5);
    for (QPointF parent : {a, b})
        for (double dx : {-12.0, 12.0}) p.drawEllipse(QPointF(parent.x() + dx, 76), 4.5, 4.5);
    return pm;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About Vardolin...");
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName("ProgramIcon");
    picture->setPixmap(productPicture());

    auto* product = new QLabel("Vardolin", this);
    product->setObjectName("ProductName");
    QFont big = product->font();
    // Scales the style's own font, so a 10 point default becomes 18 points.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);
    auto* version = new QLabel("Version 2.13", this);
    version->setObjectName("Version");
    auto* comments = new QLabel(
        "Administration of BIND 4 name servers: servers, boot files, primary and "
        "secondary zones, reverse mapping, registrations and network utilities.",
        this);
    comments->setObjectName("Comments");
    comments->setWordWrap(true);
    auto* copyright = new QLabel("Copyright Quenfor", this);
    copyright->setObjectName("Copyright");

    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addWidget(version);
    text->addWidget(copyright);
    text->addSpacing(6);
    text->addWidget(comments);
    text->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);

    OKButton = new QPushButton("Close", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKButton);
    row->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addLayout(row);
    // The fixed width gives the wrapped description its line length; the height stays free to fit
    // the text.
    setFixedWidth(400);
}

}  // namespace vardolin::ui
