#include "gui/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cheyu {
namespace {

// The catalogues of the Qt modules the program shows texts of; "qt" is the combined one of a
// deployed build, where present.
constexpr const char* kCatalogues[] = {"qtbase", "qtwebengine", "qt"};

// The browser engine reads its language once, when it starts: the Chromium flag wins over
// anything it would take from the environment.
void AskBrowserEngineForChinese() {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags.contains("--lang=")) return;
  if (!flags.isEmpty()) flags += ' ';
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--lang=zh-CN");
}

}  // namespace

QStringList UseChineseTexts(QCoreApplication& app) {
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  QLocale::setDefault(chinese);
  AskBrowserEngineForChinese();

  const QStringList folders = {
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
      QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
  QStringList loaded;
  for (const char* catalogue : kCatalogues) {
    for (const QString& folder : folders) {
      auto* translator = new QTranslator(&app);
      if (translator->load(chinese, QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
        QCoreApplication::installTranslator(translator);
        loaded << translator->filePath();
        break;
      }
      delete translator;
    }
  }
  return loaded;
}

}  // namespace cheyu
