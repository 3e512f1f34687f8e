#pragma once
// Qt's own texts (standard buttons, file dialogs, edit-box menus) and the embedded browser's own
// pages in Chinese (China), whatever the locale the program was started in.
#include <QStringList>

class QCoreApplication;

namespace cheyu {

// Makes Chinese (China) the locale of every widget and of the browser engine, and loads Qt's
// zh_CN translations: from the "translations" folder beside the executable (a portable or
// installed Windows build) first, then from Qt's own translations folder. Call once, after the
// application object exists and before the first browser profile is made. Returns the files
// loaded.
QStringList UseChineseTexts(QCoreApplication& app);

}  // namespace cheyu
