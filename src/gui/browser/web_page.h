#pragma once
// The page of the embedded browser as a document source for page access: a script injected
// into every frame (cross-origin ones too) keeps a description of the page's elements, and a
// snapshot asks every frame to read its values again before the tree is taken.
#include <QWebEnginePage>
#include <chrono>
#include <optional>

#include "harvest/document_port.h"

namespace cheyu {

class WebPage : public QWebEnginePage, public DocumentPort {
  Q_OBJECT

 public:
  WebPage(QWebEngineProfile* profile, QObject* parent = nullptr);

  // The shown page, every frame included. Waits (processing events) until every frame has
  // answered, at most `timeout`; then takes what has arrived. None when no page is shown.
  std::optional<DomSnapshot> TakeSnapshot() override;
  // The same as JSON text (empty when no page is shown).
  QString TakeSnapshotJson();

  void setSnapshotTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  // True when the last snapshot had every frame's answer.
  bool lastSnapshotSettled() const { return lastSettled_; }

 protected:
  // The page's own dialogs (alert, confirm, prompt) with Chinese titles; web_page_dialogs.cpp.
  void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
  bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                        QString* result) override;

 private:
  // Runs a script in the snapshot script's world and waits for its result.
  QVariant RunAndWait(const QString& script, std::chrono::milliseconds timeout);

  std::chrono::milliseconds timeout_{1000};
  bool lastSettled_ = false;
};

}  // namespace cheyu
