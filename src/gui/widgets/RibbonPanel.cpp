// The ribbon panel and the binding of its elements to their commands.
#include "gui/widgets/RibbonPanel.h"

#include "gui/widgets/RibbonSlider.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kSmallRows = 3;
constexpr int kTitleHeight = 18;

// Large buttons show their text on two lines, broken at the first space, so that every name
// starts at the same height under its icon.
QString TwoLineText(const QString& text) {
    const int space = text.indexOf(QLatin1Char(' '));
    return space < 0 ? text + QLatin1Char('\n')
                     : text.left(space) + QLatin1Char('\n') + text.mid(space + 1).trimmed();
}

} // namespace

CRibbonPanel::CRibbonPanel(const QString& name, QWidget* parent)
    : QWidget(parent), m_name(name), m_elements(new QHBoxLayout) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, kTitleHeight);
    layout->setSpacing(0);
    m_elements->setSpacing(1);
    m_elements->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_elements);
    setObjectName(name);
}

QToolButton* CRibbonPanel::AddLargeButton(QAction* command) {
    auto* button = new QToolButton(this);
    if (command->iconText() == command->text())
        command->setIconText(TwoLineText(command->text()));
    button->setDefaultAction(command);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    // As wide as its text: a ribbon too wide for the window scrolls instead of squeezing names.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    if (QMenu* menu = command->menu()) {
        button->setPopupMode(QToolButton::MenuButtonPopup);
        // A menu entry's command may move windows under the cursor (Cancel Merge hides the merge
        // window), so the button never hears the mouse leave and stays drawn pressed: once the
        // menu is gone it looks where the cursor really is.
        QObject::connect(menu, &QMenu::aboutToHide, button, [button] {
            QTimer::singleShot(0, button, [button] {
                button->setDown(false);
                if (!button->rect().contains(button->mapFromGlobal(QCursor::pos())))
                    button->setAttribute(Qt::WA_UnderMouse, false);
                button->update();
            });
        });
    }
    m_elements->addWidget(button);
    m_column = nullptr;
    m_commands << command;
    return button;
}

void CRibbonPanel::AddSeparator() {
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    m_elements->addSpacing(2);
    m_elements->addWidget(line);
    m_elements->addSpacing(2);
    m_column = nullptr;
}

QVBoxLayout* CRibbonPanel::SmallColumn() {
    if (!m_column || m_columnCount == kSmallRows) {
        m_column = new QVBoxLayout;
        m_column->setSpacing(2);
        m_column->setContentsMargins(4, 2, 4, 2);
        m_column->addStretch(1);
        m_elements->addLayout(m_column);
        m_columnCount = 0;
    }
    ++m_columnCount;
    return m_column;
}

QLabel* CRibbonPanel::AddLabel(QAction* command, const QString& text) {
    auto* label = new QLabel(text, this);
    auto sync = [label, command] { label->setEnabled(command->isEnabled()); };
    connect(command, &QAction::changed, label, sync);
    sync();
    QVBoxLayout* column = SmallColumn();
    column->insertWidget(column->count() - 1, label);
    m_commands << command;
    return label;
}

QCheckBox* CRibbonPanel::AddCheckBox(QAction* command) {
    command->setCheckable(true);
    auto* box = new QCheckBox(command->text(), this);
    box->setFocusPolicy(Qt::NoFocus);
    auto sync = [box, command] {
        const QSignalBlocker block(box);
        box->setEnabled(command->isEnabled());
        box->setChecked(command->isChecked());
    };
    connect(command, &QAction::changed, box, sync);
    // The command decides the mark; the box shows it again at the next update.
    connect(box, &QCheckBox::clicked, command, [command, sync] {
        command->trigger();
        sync();
    });
    sync();
    QVBoxLayout* column = SmallColumn();
    column->insertWidget(column->count() - 1, box);
    m_commands << command;
    return box;
}

CRibbonSlider* CRibbonPanel::AddSlider(QAction* command, int width) {
    auto* slider = new CRibbonSlider(command, width, this);
    QVBoxLayout* column = SmallColumn();
    column->insertWidget(column->count() - 1, slider);
    m_commands << command;
    return slider;
}

void CRibbonPanel::SetBorderColor(const QColor& color) {
    m_border = color;
    update();
}

void CRibbonPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 3, 3);
    const QRectF title(frame.left(), frame.bottom() - kTitleHeight + 1, frame.width(), kTitleHeight - 1);
    QColor band = m_border;
    band.setAlpha(60);
    painter.fillRect(title.adjusted(1, 0, -1, -1), band);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(title, Qt::AlignCenter, m_name);
}
