#include "app/qt/prompt_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <algorithm>

namespace vantrel {

namespace {

// Tab stops lie every eight average character widths; the prompts place their carets with
// them.
constexpr int kTabStopCharacters = 8;
// Tried in turn until the text fits: the dialog font runs a few pixels wider on the longest
// prompt lines than the widths that they were worded for.
constexpr qreal kLetterSpacings[] = {0.0, -0.1, -0.2, -0.3, -0.4, -0.5};

}  // namespace

PromptText::PromptText(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
}

void PromptText::setText(const QString& text) {
  text_ = text;
  update();
}

QSizeF PromptText::layOut(QTextLayout& layout, const QFont& font) const {
  QString shown = text_;
  // A text layout breaks lines only at line separators.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  option.setTabStopDistance(kTabStopCharacters * QFontMetrics(font).averageCharWidth());
  layout.setText(shown);
  layout.setFont(font);
  layout.setTextOption(option);
  QSizeF size;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(contentsRect().width());
    line.setPosition(QPointF(0, size.height()));
    size = QSizeF(std::max(size.width(), line.naturalTextWidth()), size.height() + line.height());
  }
  layout.endLayout();
  return size;
}

bool PromptText::inside(QSizeF size) const {
  return size.width() <= contentsRect().width() && size.height() <= contentsRect().height();
}

QFont PromptText::fittingFont() const {
  QFont tried = font();
  for (qreal spacing : kLetterSpacings) {
    tried.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    QTextLayout layout;
    if (inside(layOut(layout, tried))) {
      break;
    }
  }
  return tried;
}

bool PromptText::textFits() const {
  QTextLayout layout;
  return inside(layOut(layout, fittingFont()));
}

void PromptText::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QTextLayout layout;
  layOut(layout, fittingFont());
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  layout.draw(&painter, contentsRect().topLeft());
}

}  // namespace vantrel
