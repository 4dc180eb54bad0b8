// The prompt line: text in a sunken frame that keeps its tabs and line breaks and wraps at
// word boundaries, so that the caret and the 'v' of a prompt point at the controls they mean.
#pragma once

#include <QFont>
#include <QFrame>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

namespace vantrel {

class PromptText : public QFrame {
 public:
  explicit PromptText(QWidget* parent);

  void setText(const QString& text);
  QString text() const { return text_; }
  // Whether the whole text shows inside the frame.
  bool textFits() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the text out in lines of the frame's inner width; returns the width of the longest
  // line and the height of them all.
  QSizeF layOut(QTextLayout& layout, const QFont& font) const;
  bool inside(QSizeF size) const;
  // The widget's font, with its letters drawn closer where the text needs that to fit.
  QFont fittingFont() const;

  QString text_;
};

}  // namespace vantrel
