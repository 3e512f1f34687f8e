// The dialogs a page of the embedded browser opens (alert, confirm, prompt), titled in Chinese
// with the site that asks. The page's text is shown as plain text, never as markup.
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <QWebEngineView>

#include "gui/base/qt_text.h"
#include "gui/browser/web_page.h"

namespace cheyu {
namespace {

QString Title(const QUrl& origin) {
  QString host = origin.host();
  return host.isEmpty() ? Ui("来自网页的消息") : Ui("%1 显示").arg(host);
}

QWidget* Owner(QWebEnginePage& page) { return QWebEngineView::forPage(&page); }

int Ask(QWebEnginePage& page, const QUrl& origin, const QString& msg,
        QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, Title(origin), msg, buttons, Owner(page));
  box.setObjectName(QStringLiteral("pageDialog"));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  return box.exec();
}

}  // namespace

void WebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg) {
  Ask(*this, securityOrigin, msg, QMessageBox::Ok);
}

bool WebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) {
  return Ask(*this, securityOrigin, msg, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool WebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                               const QString& defaultValue, QString* result) {
  bool ok = false;
  QString text = QInputDialog::getText(Owner(*this), Title(securityOrigin), msg, QLineEdit::Normal,
                                       defaultValue, &ok);
  if (ok && result) *result = text;
  return ok;
}

}  // namespace cheyu
