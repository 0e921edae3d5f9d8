#pragma once
#include "store/PickListEditing.h"
#include "store/PrefRecords.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class ListView;
class form_Main;

namespace sc {
struct Module;
}

// The settings dialog: a page tree on the left, twelve pages on the right.
// It works on copies of the four preference records and on its own
// controls; OK writes the options, stores the records, applies what the
// main window shows and closes. Cancel and the close box drop everything;
// Enter and Esc run OK. Each opening starts afresh from the settings and
// the records in memory.
class form_Settings : public QDialog {
    Q_OBJECT
public:
    form_Settings(sc::Module& m, form_Main& main);
    ~form_Settings() override;

    // --- frame ---
    QTreeWidget* tvw_Main = nullptr;
    QFrame* frm_Main = nullptr;
    QLabel* lab_Caption = nullptr;
    QStackedWidget* stk_Pages = nullptr;
    QPushButton* cmd_OK = nullptr;
    QPushButton* cmd_Cancel = nullptr;
    QFrame *pan_General_UserInterface = nullptr, *pan_General_Columns = nullptr, *pan_General_Databases = nullptr,
           *pan_Property_Values = nullptr, *pan_Property_Standards = nullptr, *pan_Property_Status = nullptr,
           *pan_Format_Date = nullptr, *pan_Format_Number = nullptr, *pan_Format_Separators = nullptr,
           *pan_Format_Download = nullptr, *pan_Format_Picture = nullptr, *pan_Format_Stars = nullptr;

    // --- User Interface ---
    ListView* lst_General = nullptr;
    QToolBar* tlb_UI_Formats = nullptr;      // "Tape", "DVD", "LD"
    QComboBox* cmb_UI_StartupTab = nullptr;

    // --- Columns ---
    QToolBar* tlb_ColumnsLists = nullptr;    // "All", "Tapes", "DVDs", "LDs", "Customers"
    QLabel* lab_Columns = nullptr;
    QListWidget* lst_ColumnsAll = nullptr;
    QListWidget* lst_ColumnsShow = nullptr;
    QToolBar* tlb_Columns = nullptr;         // "Add", "Remove", "AddAll", "RemoveAll", "Up", "Down"

    // --- Databases ---
    ListView* lst_Databases = nullptr;
    QLineEdit* txt_DatabasesCaption = nullptr;
    QLineEdit* txt_DatabasesDatabase = nullptr;
    QToolBar* tlb_Databases = nullptr;       // "Browse"
    QPushButton* cmd_DatabasesAdd = nullptr;
    QPushButton* cmd_DatabasesRemove = nullptr;

    // --- Values ---
    QComboBox* cmb_Value = nullptr;
    ListView* lst_Value = nullptr;
    QLineEdit* txt_Value = nullptr;
    QPushButton* cmd_ValueAdd = nullptr;
    QPushButton* cmd_ValueRemove = nullptr;
    QLabel* lab_ValueLimit = nullptr;        // shown while the list is full

    // --- Standards ---
    QToolBar* tlb_Standards = nullptr;       // "Tape", "DVD", "LD"
    QLabel* lab_Standards = nullptr;
    ListView* lst_Standard = nullptr;
    QComboBox* cmb_Standard = nullptr;
    QPushButton* cmd_StandardOK = nullptr;
    QPushButton* cmd_StandardRemove = nullptr;
    QCheckBox* chk_StandardOverwrite = nullptr;

    // --- Status ---
    ListView* lst_Status = nullptr;
    QLabel* lab_StatusColor = nullptr;
    QFrame* img_StatusColor = nullptr;
    QCheckBox* chk_StatusFontBold = nullptr;
    QPushButton* cmd_StatusUpdate = nullptr;
    QToolBar* tlb_Status = nullptr;          // "All", "Tapes", "DVDs", "LDs", "Rented", "Search", "Shopping"

    // --- Date ---
    QLineEdit* txt_Date = nullptr;
    QLabel* lab_Date = nullptr;
    ListView* lst_Date = nullptr;
    QPushButton* cmd_DateAdd = nullptr;

    // --- Number ---
    std::array<QRadioButton*, 2> opt_Number{};
    QLabel* lab_Number = nullptr;
    QSlider* sld_Number = nullptr;
    QLineEdit* txt_NumberZeros = nullptr;

    // --- Separators: 0 Languages, 1 Subtitles, 2 Extras, 3 Genre, 4 Country ---
    std::array<QCheckBox*, 5> chk_Separators{};
    std::array<QLineEdit*, 5> txt_Separators{};
    std::array<QLabel*, 5> lab_Separators{};

    // --- Download ---
    QComboBox* cmb_DownloadDefCountry = nullptr;
    QLineEdit* txt_DownloadCastMax = nullptr;
    QCheckBox* chk_DownloadCharacter = nullptr;
    QCheckBox* chk_DownloadAKA = nullptr;

    // --- Picture ---
    QLineEdit* txt_ShowPicture = nullptr;
    QToolBar* tlb_ShowPicture = nullptr;     // "Browse"
    QComboBox* cmb_ShowPicture = nullptr;
    QCheckBox* chk_ShowPicture = nullptr;

    // --- Star Rating ---
    QSlider* sld_StarRating = nullptr;
    std::array<QLabel*, 21> img_Star{};      // 1..20

    // A toolbar button by its key; nullptr when there is none.
    static QAction* button(QToolBar* bar, const QString& key);
    // The page in front.
    QWidget* currentPage() const;

    // The working copies the pages edit; OK stores them.
    const sc::ColumnsRecord& columnsDraft() const { return columns_; }
    const sc::ValuesRecord& valuesDraft() const { return values_; }
    const sc::StandardsRecord& standardsDraft() const { return standards_; }
    const sc::SendToList& sendTosDraft() const { return sendTos_; }
    bool formatsChanged() const { return formatsChanged_; }
    // 1 All, 2 Tapes, 3 DVDs, 4 LaserDiscs, 5 Customers.
    bool columnsChanged(int list) const { return list >= 1 && list <= 5 && columnsChanged_[size_t(list)]; }

    // --- the frame's procedures ---
    void tvw_Main_NodeClick(QTreeWidgetItem* node);
    void tvw_Main_DblClick();
    void lst_General_DblClick();
    void cmd_OK_Click();
    void cmd_Cancel_Click();

    // --- Columns and display formats ---
    void tlb_ColumnsLists_ButtonClick(const QString& key);
    void tlb_Columns_ButtonClick(const QString& key);
    void lst_ColumnsShow_Click();
    // Runs after the clicked button has toggled.
    void tlb_UI_Formats_ButtonClick(const QString& key);

    // --- Databases ---
    void txt_DatabasesCaption_Change();
    void txt_DatabasesDatabase_Change();
    void lst_Databases_DblClick();
    void tlb_Databases_ButtonClick();
    void cmd_DatabasesAdd_Click();
    void cmd_DatabasesRemove_Click();
    void UpdateSendTos();
    // The Caption column as wide as its widest caption, never below its designed width.
    void fitDatabaseCaptions();

    // --- Date, Number, Separators, Download, Picture, Star Rating ---
    void txt_Date_Change();
    void cmd_DateAdd_Click();
    void sld_Number_Change();
    void lab_Number_Click();
    void chk_Separators_Click(int index);
    void txt_Separators_Change(int index);
    void tlb_ShowPicture_ButtonClick();
    void sld_StarRating_Change();

    // --- Values ---
    void cmb_Value_Click();
    void txt_Value_Change();
    void cmd_ValueAdd_Click();
    void cmd_ValueRemove_Click();
    void lst_Value_DblClick();

    // --- Standards ---
    void tlb_Standards_ButtonClick(const QString& key);
    void lst_Standard_Click();
    void cmb_Standard_Click();
    void cmd_StandardOK_Click();
    void cmd_StandardRemove_Click();

    // --- Status ---
    void lst_Status_ItemClick();
    void lab_StatusColor_Click();
    void cmd_StatusUpdate_Click();
    void tlb_Status_ButtonClick();

    // A pick list holds at most this many values.
    static constexpr int kMaxValues = 30;
    // Send-To entries.
    static constexpr int kMaxDatabases = 20;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildUserInterfacePage();
    void buildColumnsPage();
    void buildDatabasesPage();
    void buildValuesPage();
    void buildStandardsPage();
    void buildStatusPage();
    void buildDatePage();
    void buildNumberPage();
    void buildSeparatorsPage();
    void buildDownloadPage();
    void buildPicturePage();
    void buildStarsPage();
    void connectControls();

    void Form_Load();
    void Form_Unload();
    void loadOptions();
    void fillStatusList();
    // Every key OK stores with the value the pages show.
    std::vector<std::pair<QString, QString>> optionValues() const;
    void writeOptions();
    // What one OK left stored: the settings file and each record, written
    // or with nothing new to write.
    struct StoredFiles {
        bool settings = false, standards = false, values = false, sendTos = false, columns = false;
    };
    // Writes the settings and the edited records, then moves the pictures
    // when the stored folder changed; "" when every file was written, else
    // the message that names the files written and not.
    QString storeAll(StoredFiles& stored);
    // The settings as the pages show them now, for OK to compare with.
    void rememberShownSettings();
    // The main window takes what got stored, and only that.
    void showStored(const StoredFiles& stored);
    void applyToMainWindow();
    void refreshMainWindow(const StoredFiles& stored);

    // Columns page helpers.
    QString columnsListKey() const;
    void sortAvailable();
    void markColumnsChanged();
    void setColumnButton(const QString& key, bool enabled);
    // Values, Standards and Databases helpers.
    void showStandards(const sc::EditRows& rows);
    void setValueAddDefault(bool on);
    void setStandardAddDefault(bool on);
    void updateValueLimit();
    // The value list's rows into the pick list the drop-down names.
    void storeValueRows(const char* procedure);
    QString pressedStandardsMedium() const;

    sc::Module& m_;
    form_Main& main_;

    sc::ColumnsRecord columns_;
    sc::ValuesRecord values_;
    sc::StandardsRecord standards_;
    sc::SendToList sendTos_;
    // What OK would have stored right after loading: OK writes only what differs.
    QHash<QString, QString> shownSettings_;
    bool formatsChanged_ = false;
    std::array<bool, 6> columnsChanged_{};
    bool unloaded_ = false;
    bool loading_ = false;
    QColor swatch_;
    // Where Add inserts a date token: the box's last selection or caret.
    int dateSelectionStart_ = -1;
    int dateSelectionLength_ = 0;
    int dateCursor_ = 0;
};
