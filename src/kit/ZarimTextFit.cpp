#include "kit/ZarimTextFit.h"

#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

QSize ZarimTextNeeds(QLabel& label)
{
    label.ensurePolished();
    QString text = label.text();
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich)
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    const int margin = 2 * label.margin();
    const QSize frame = label.size() - label.contentsRect().size() + QSize(margin, margin);
    return label.fontMetrics().size(Qt::TextShowMnemonic, text) + frame;
}

void ZarimFitFixedLabel(QLabel& label)
{
    const QSize needs = ZarimTextNeeds(label);
    if (label.minimumWidth() == label.maximumWidth())
        label.setFixedWidth(std::max(label.minimumWidth(), needs.width()));
    if (label.minimumHeight() == label.maximumHeight())
        label.setFixedHeight(std::max(label.minimumHeight(), needs.height()));
}
