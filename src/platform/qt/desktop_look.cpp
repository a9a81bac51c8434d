#include "platform/qt/desktop_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QProxyStyle>
#include <QTranslator>

#include <cstring>

#include "platform/qt/dialog_view.h"

namespace platform::qt {
namespace {

// The style of the platform, with no picture on the buttons of boxes and dialogs.
class PlainButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

// The few texts of Qt's file dialogs that its Japanese translation leaves out.
class MissingTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    struct Text {
      const char* context;
      const char* source;
      const char16_t* japanese;
    };
    static constexpr Text kTexts[] = {
        {"QAbstractFileIconProvider", "Folder", u"フォルダー"},
        {"QAbstractFileIconProvider", "Drive", u"ドライブ"},
    };
    for (const Text& t : kTexts)
      if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0) return QString::fromUtf16(t.japanese);
    return {};
  }
};

}  // namespace

void SetUpDesktopLook() {
  QApplication::setStyle(new PlainButtonsStyle);  // the application owns it
  QApplication::setFont(DialogView::Font());
  // The program speaks Japanese whatever the user's locale: so do the toolkit's
  // own texts (the file-open dialog, the box buttons) and its dates.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  // Without the translation's package they stay English.
  QObject* app = QCoreApplication::instance();
  auto* translator = new QTranslator(app);
  if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(translator);
  QCoreApplication::installTranslator(new MissingTexts(app));
}

}  // namespace platform::qt
