#pragma once
// Keys and value names of "config.xml" used by the catalogue program. Each
// reader/writer opens its key right before it reads or writes: the current
// key of the store is shared by the whole process.
namespace core::cfg {

// Window layout and switches of the main window and of a few windows that
// keep their place ("<window>.Left" and so on), all under one key.
inline constexpr char StartupSelf[] = "\\startup\\self";
inline constexpr char Left[] = "Left";
inline constexpr char Top[] = "Top";
inline constexpr char Width[] = "Width";
inline constexpr char Height[] = "Height";
inline constexpr char OutLookBarWidth[] = "OutLookBar.Width";
inline constexpr char PropertiesHeight[] = "pnProperties.Height";
inline constexpr char ParamsHeight[] = "pnParams.Height";
inline constexpr char SizeFullWidth[] = "pnSizeFull.Width";
inline constexpr char AppMatTopHeight[] = "pnAppMatTop.Height";
inline constexpr char SubsWidth[] = "bgSubs.Width";
inline constexpr char ToolBar[] = "ToolBar";
inline constexpr char StatusBar[] = "StatusBar";
inline constexpr char Properties[] = "Properties";
inline constexpr char Params[] = "Params";
inline constexpr char ViewCO[] = "ViewCO";
inline constexpr char OnlySEChecked[] = "ActionOnlySE.Checked";
inline constexpr char AbilityChecked[] = "ActionAbility.Checked";
inline constexpr char PropertiesFilter[] = "pnProperties.Filter";
inline constexpr char UserRightsPrefix[] = "frmUserRights.";    // Left, Top, Width, Height, BoldMemo.Height
inline constexpr char SortamentExPrefix[] = "frmSortamentEx.";  // ..., pnMemo.Height, pnEnums.Height
inline constexpr char MaterialEditorPrefix[] = "frmMaterialEditor.";  // Left, Top, Width, Height

// External tools: one key per tool, named by its title.
inline constexpr char Tools[] = "\\tools";
inline constexpr char ToolProgram[] = "program";
inline constexpr char ToolWorkDir[] = "workdir";
inline constexpr char ToolParams[] = "params";

// Display fonts: "\fonts\" followed by the display area's name.
inline constexpr char FontsPrefix[] = "\\fonts\\";
inline constexpr char FontName[] = "name";
inline constexpr char FontSize[] = "size";
inline constexpr char FontColor[] = "color";
inline constexpr char FontBold[] = "bold";
inline constexpr char FontItalic[] = "italic";
inline constexpr char FontUnderline[] = "underline";
inline constexpr char FontStrikeout[] = "strikeout";

// Named property filters: one key per filter, under it one key per group.
inline constexpr char Filters[] = "\\filters";

// Favourites tree as XML text.
inline constexpr char Selected[] = "\\selected";
inline constexpr char SelectedTreeView[] = "treeview";

// Display units: one key per measured entity.
inline constexpr char PropertiesBind[] = "\\properties\\bind";
inline constexpr char BindUnit[] = "unit";
inline constexpr char BindUnitName[] = "unit_name";

// Database of the request handlers.
inline constexpr char Aliases[] = "\\aliases";
inline constexpr char AliasesMaterials[] = "materials";
inline constexpr char AliasesUserName[] = "UserName";
inline constexpr char AliasesPassword[] = "Password";

}  // namespace core::cfg
