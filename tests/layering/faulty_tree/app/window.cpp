// Qt outside gui/.
#include <QWidget>
