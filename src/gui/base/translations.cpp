#include "gui/base/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace cheyu {
namespace {

// The catalogues of the Qt modules the program shows texts of; "qt" is the combined one of a
// deployed build, where present.
constexpr const char* kCatalogues[] = {"qtbase", "qtwebengine", "qt"};

// The browser engine reads its language once, when it starts: the Chromium flag wins over
// anything it would take from the environment. Its page texts (zh-CN.pak) are taken from the
// "translations" folder beside the executable when a release carries them there.
void AskBrowserEngineForChinese(const QString& besideExecutable) {
  const QString locales = QDir(besideExecutable).filePath(QStringLiteral("qtwebengine_locales"));
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_LOCALES_PATH") && QFileInfo(locales).isDir()) {
    qputenv("QTWEBENGINE_LOCALES_PATH", QFile::encodeName(locales));
  }
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (flags.contains("--lang=")) return;
  if (!flags.isEmpty()) flags += ' ';
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + "--lang=zh-CN");
}

}  // namespace

QStringList UseChineseTexts(QCoreApplication& app) {
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  QLocale::setDefault(chinese);
  const QString besideExecutable =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
  AskBrowserEngineForChinese(besideExecutable);

  const QStringList folders = {besideExecutable,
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
