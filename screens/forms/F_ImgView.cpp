/*
 * A maximised picture viewer for an image held in a data field. The DbImage keeps the original
 * picture. ShowPicture scales a copy of it to the current fit mode and zoom percentage and shows
 * that copy inside a scroll area. The toolbar zoom buttons, keypad plus and minus, and the mouse
 * wheel over the picture all move the zoom slider, whose change signal redraws. Resizing, a mode
 * button and a new picture also redraw. ShowImageViewer binds the field and data set and runs the
 * viewer modally.
 */
#include "screens/forms/F_ImgView.h"

#include "platform/ui/DataEditors.h"
#include "platform/ui/FormRegistry.h"
#include "screens/ImageViewer.h"
#include "screens/SmallDialogRules.h"

#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QSlider>
#include <QToolBar>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ImgView);

namespace {

// The slider value is a percentage, so 2000 lets the picture grow to twenty times its size.
constexpr int kMaxZoom = 2000;

}   // namespace

TfrmF_ImgView::TfrmF_ImgView(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_ImgView"), parent)
{
    setWindowTitle(QStringLiteral("图片预览"));
    setWindowState(Qt::WindowMaximized);
    imgPIC = new DbImage(this);
    imgPIC->setObjectName(QStringLiteral("imgPIC"));
    imgPIC->SetDataField(QStringLiteral("PIC"));
    imgPIC->SetReadOnly(true);
    imgPIC->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgPIC, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction(QStringLiteral("保存"), this, &TfrmF_ImgView::SaveFromMenu);
        menu.exec(imgPIC->mapToGlobal(at));
    });
    connect(imgPIC, &DbImage::PictureChanged, this, &TfrmF_ImgView::ShowPicture);
    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignCenter);
    // The scroll area takes ownership of imgPIC and shows scroll bars when the scaled picture is
    // larger than the viewport.
    scroll_->setWidget(imgPIC);
    // The wheel zooms instead of scrolling.
    scroll_->viewport()->installEventFilter(this);
    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setObjectName(QStringLiteral("trkZoom"));
    zoom_->setRange(1, kMaxZoom);
    // 100 is the natural size: ShowPicture multiplies the picture size by value / 100.
    zoom_->setValue(100);
    connect(zoom_, &QSlider::valueChanged, this, &TfrmF_ImgView::ShowPicture);

    auto *bar = new QToolBar(this);
    const auto button = [&](const char *name, const QString &text, auto handler) {
        QAction *action = bar->addAction(text, this, handler);
        action->setObjectName(QString::fromLatin1(name));
    };
    button("btnNormal", QStringLiteral("普通[&N]"), [this] { SetMode(FitMode::Normal); });
    button("btnFit", QStringLiteral("填充[&F]"), [this] { SetMode(FitMode::Fit); });
    button("btnSF", QStringLiteral("缩放[&C]"), [this] { SetMode(FitMode::Stretch); });
    button("btnDBLSF", QStringLiteral("等比例缩放[&P]"), [this] { SetMode(FitMode::Proportional); });
    bar->addSeparator();
    button("btnB", QStringLiteral("放大[&B]"), [this] { ZoomBy(ZoomIn); });
    button("btnS", QStringLiteral("缩小[&S]"), [this] { ZoomBy(ZoomOut); });
    bar->addSeparator();
    button("btnExit", QStringLiteral("退出[&E]"), [this] { close(); });

    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(bar);
    box->addWidget(scroll_, 1);
    box->addWidget(zoom_);
}

int TfrmF_ImgView::Zoom() const
{
    return zoom_->value();
}

void TfrmF_ImgView::SetMode(FitMode mode)
{
    mode_ = mode;
    ShowPicture();
}

// step maps the current zoom to the next one. The slider clamps the result to 1..2000 and emits
// valueChanged only when the value changes, and that signal triggers the redraw.
void TfrmF_ImgView::ZoomBy(int (*step)(int))
{
    zoom_->setValue(step(zoom_->value()));
}

void TfrmF_ImgView::ShowPicture()
{
    const QImage &picture = imgPIC->Picture();
    if (picture.isNull())
        return;
    const QSize area = scroll_->viewport()->size();
    // For example, an 800×600 picture at zoom 150 comes out as 1200×900 in Normal mode.
    QSize size = picture.size() * (zoom_->value() / 100.0);
    // Compares the original picture with the viewport, not the zoomed size.
    const bool larger = picture.width() > area.width() || picture.height() > area.height();
    // Stretch fills the viewport and ignores the aspect ratio. Proportional always fits inside it
    // and keeps the ratio: 800×600 in a 1000×500 viewport gives 666×500. Fit does the same only
    // when the original is larger than the viewport. Otherwise the zoomed size stands.
    if (mode_ == FitMode::Stretch)
        size = area;
    else if (mode_ == FitMode::Proportional || (mode_ == FitMode::Fit && larger))
        size = picture.size().scaled(area, Qt::KeepAspectRatio);
    imgPIC->setPixmap(QPixmap::fromImage(
        picture.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    imgPIC->resize(size.expandedTo(QSize(1, 1)));
}

bool TfrmF_ImgView::SavePicture(const QString &fileName) const
{
    return imgPIC->SaveTo(fileName);
}

void TfrmF_ImgView::SaveFromMenu()
{
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("保存"), QString(),
                                                          QStringLiteral("图片 (*.jpg *.png *.bmp)"));
    // A cancelled dialog returns an empty name, and nothing is saved.
    if (!fileName.isEmpty())
        SavePicture(fileName);
}

void TfrmF_ImgView::keyPressEvent(QKeyEvent *event)
{
    // Only the keypad's plus and minus zoom; the same keys on the main keyboard go to the base
    // class.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad && event->key() == Qt::Key_Plus)
        return ZoomBy(ZoomIn);
    if (keypad && event->key() == Qt::Key_Minus)
        return ZoomBy(ZoomOut);
    TfrmBaseFormStyle::keyPressEvent(event);
}

bool TfrmF_ImgView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    // Only the vertical wheel angle counts, and each wheel event is one zoom step whatever its
    // size.
    const int turn = static_cast<QWheelEvent *>(event)->angleDelta().y();
    if (turn != 0)
        ZoomBy(turn > 0 ? ZoomIn : ZoomOut);
    // The event is consumed even when turn is 0, so the viewport never scrolls with the wheel.
    return true;
}

void TfrmF_ImgView::resizeEvent(QResizeEvent *event)
{
    TfrmBaseFormStyle::resizeEvent(event);
    // A resize changes the viewport size that Fit, Stretch and Proportional scale to.
    ShowPicture();
}

void ShowImageViewer(DataSet *data, const QString &field)
{
    auto *viewer = new TfrmF_ImgView;
    viewer->Picture()->SetDataField(field);
    viewer->Picture()->SetDataSource(data);
    // exec shows the viewer modally and returns when it closes.
    viewer->exec();
}
