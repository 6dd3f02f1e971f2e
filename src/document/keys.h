// Every key of the workbook document: the two roots, the workbook maps, the
// sheet maps, "meta" and the cell entry members. Readers and writers name a
// key only through these constants.
#pragma once
#include <array>
#include <string_view>

namespace document::key {

// Roots.
inline constexpr std::string_view kWorkbook = "workbook";
inline constexpr std::string_view kSheets = "sheets";

// The "workbook" map.
inline constexpr std::string_view kSheetOrder = "sheetOrder";
inline constexpr std::string_view kWorkbookSettings = "workbookSettings";
inline constexpr std::string_view kNamedRanges = "namedRanges";
inline constexpr std::string_view kTables = "tables";
inline constexpr std::string_view kSlicers = "slicers";
inline constexpr std::string_view kPowerQuery = "powerQuery";
inline constexpr std::string_view kScenarios = "scenarios";
inline constexpr std::string_view kDocumentProperties = "documentProperties";
inline constexpr std::string_view kFileVersion = "fileVersion";
inline constexpr std::string_view kFileSharing = "fileSharing";
inline constexpr std::string_view kStylePalette = "stylePalette";
inline constexpr std::string_view kTheme = "theme";
inline constexpr std::string_view kPivotSpecs = "pivotSpecs";
inline constexpr std::string_view kCustomCellStyles = "custom_cell_styles";
// The theme's JSON text inside "theme".
inline constexpr std::string_view kThemeData = "data";

// The workbook maps that document set-up creates, in creation order.
inline constexpr std::array<std::string_view, 9> kSetUpWorkbookMaps = {
    kWorkbookSettings, kNamedRanges, kTables, kSlicers, kPowerQuery,
    kScenarios, kDocumentProperties, kFileVersion, kFileSharing};

// Snapshot state kept under "workbookSettings" so that peers and rebuilds see it.
inline constexpr std::string_view kDataTableRegions = "dataTableRegions";
inline constexpr std::string_view kCalculationSettings = "calculationSettings";
inline constexpr std::string_view kIterativeCalc = "iterativeCalc";
inline constexpr std::string_view kMaxIterations = "maxIterations";
inline constexpr std::string_view kMaxChange = "maxChange";

// The settings record's entries in "workbookSettings" (the nested maps
// "protection" and "customSettings" hold what the protection and custom
// settings operations keep).
inline constexpr std::string_view kShowHorizontalScrollbar = "showHorizontalScrollbar";
inline constexpr std::string_view kShowVerticalScrollbar = "showVerticalScrollbar";
inline constexpr std::string_view kAutoHideScrollBars = "autoHideScrollBars";
inline constexpr std::string_view kShowTabStrip = "showTabStrip";
inline constexpr std::string_view kShowFormulaBar = "showFormulaBar";
inline constexpr std::string_view kAllowSheetReorder = "allowSheetReorder";
inline constexpr std::string_view kAutoFitOnDoubleClick = "autoFitOnDoubleClick";
inline constexpr std::string_view kShowCutCopyIndicator = "showCutCopyIndicator";
inline constexpr std::string_view kAllowDragFill = "allowDragFill";
inline constexpr std::string_view kEnterKeyDirection = "enterKeyDirection";
inline constexpr std::string_view kAllowCellDragDrop = "allowCellDragDrop";
inline constexpr std::string_view kThemeId = "themeId";
inline constexpr std::string_view kThemeFontsId = "themeFontsId";
inline constexpr std::string_view kCulture = "culture";
inline constexpr std::string_view kSelectedSheetIds = "selectedSheetIds";
inline constexpr std::string_view kDate1904 = "date1904";
inline constexpr std::string_view kDefaultTableStyleId = "defaultTableStyleId";
inline constexpr std::string_view kDefaultSlicerStyle = "defaultSlicerStyle";
inline constexpr std::string_view kDefaultPivotTableStyle = "defaultPivotTableStyle";
inline constexpr std::string_view kCustomSettings = "customSettings";
inline constexpr std::string_view kNamedSlicerStyles = "namedSlicerStyles";

// "protection" under "workbookSettings": the workbook protection record.
inline constexpr std::string_view kProtection = "protection";
inline constexpr std::string_view kIsProtected = "isProtected";
inline constexpr std::string_view kLockStructure = "lockStructure";
inline constexpr std::string_view kLockWindows = "lockWindows";
inline constexpr std::string_view kLockRevision = "lockRevision";
inline constexpr std::string_view kWorkbookAlgorithmName = "workbookAlgorithmName";
inline constexpr std::string_view kWorkbookHashValue = "workbookHashValue";
inline constexpr std::string_view kWorkbookSaltValue = "workbookSaltValue";
inline constexpr std::string_view kWorkbookSpinCount = "workbookSpinCount";
inline constexpr std::string_view kRevisionsAlgorithmName = "revisionsAlgorithmName";
inline constexpr std::string_view kRevisionsHashValue = "revisionsHashValue";
inline constexpr std::string_view kRevisionsSaltValue = "revisionsSaltValue";
inline constexpr std::string_view kRevisionsSpinCount = "revisionsSpinCount";
inline constexpr std::string_view kWorkbookPassword = "workbookPassword";
inline constexpr std::string_view kWorkbookPasswordCharacterSet = "workbookPasswordCharacterSet";
inline constexpr std::string_view kRevisionsPassword = "revisionsPassword";
inline constexpr std::string_view kRevisionsPasswordCharacterSet = "revisionsPasswordCharacterSet";

// A defined name's entry in "namedRanges" (and the identity of other entries).
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kRefersTo = "refersTo";
inline constexpr std::string_view kVisible = "visible";
inline constexpr std::string_view kScope = "scope";
inline constexpr std::string_view kComment = "comment";
inline constexpr std::string_view kOrder = "order";
inline constexpr std::string_view kXlm = "xlm";
inline constexpr std::string_view kFunction = "function";
inline constexpr std::string_view kXmlSpacePreserve = "xmlSpacePreserve";

// A stored table's map in "tables" ("id" and "name" as above).
inline constexpr std::string_view kTableStartRow = "startRow";
inline constexpr std::string_view kTableStartCol = "startCol";
inline constexpr std::string_view kTableEndRow = "endRow";
inline constexpr std::string_view kTableEndCol = "endCol";
inline constexpr std::string_view kTableRangeRef = "rangeRef";
inline constexpr std::string_view kTableColumns = "columns";
inline constexpr std::string_view kTableDisplayName = "displayName";
inline constexpr std::string_view kTableStyleName = "styleName";
inline constexpr std::string_view kTableHasHeaderRow = "hasHeaderRow";
inline constexpr std::string_view kTableHasTotalsRow = "hasTotalsRow";
inline constexpr std::string_view kTableShowRowStripes = "showRowStripes";
inline constexpr std::string_view kTableShowColumnStripes = "showColumnStripes";
inline constexpr std::string_view kTableShowFirstColumn = "showFirstColumn";
inline constexpr std::string_view kTableShowLastColumn = "showLastColumn";
inline constexpr std::string_view kTableShowFilterButtons = "showFilterButtons";
// A table read from a file also keeps these (a sheet's "tables" map).
inline constexpr std::string_view kTableAutoFilterRef = "autoFilterRef";
inline constexpr std::string_view kTableAutoFilterXrUid = "autoFilterXrUid";
inline constexpr std::string_view kTableHeaderRowDxfId = "headerRowDxfId";
inline constexpr std::string_view kTableDataDxfId = "dataDxfId";
inline constexpr std::string_view kTableTotalsRowDxfId = "totalsRowDxfId";
inline constexpr std::string_view kTableHeaderRowBorderDxfId = "headerRowBorderDxfId";
inline constexpr std::string_view kTableTableBorderDxfId = "tableBorderDxfId";
inline constexpr std::string_view kTableTotalsRowBorderDxfId = "totalsRowBorderDxfId";
inline constexpr std::string_view kTableHeaderRowCellStyle = "headerRowCellStyle";
inline constexpr std::string_view kTableDataCellStyle = "dataCellStyle";
inline constexpr std::string_view kTableTotalsRowCellStyle = "totalsRowCellStyle";
inline constexpr std::string_view kTableTableType = "tableType";
inline constexpr std::string_view kTableTotalsRowShown = "totalsRowShown";
inline constexpr std::string_view kTableConnectionId = "connectionId";
inline constexpr std::string_view kTableInsertRow = "insertRow";
inline constexpr std::string_view kTableInsertRowShift = "insertRowShift";
inline constexpr std::string_view kTablePublished = "published";
inline constexpr std::string_view kTableXrUid = "xrUid";
inline constexpr std::string_view kTableSortState = "sortState";
inline constexpr std::string_view kTableFilterColumns = "filterColumns";

// "documentProperties": the nine named properties in stored order, then "custom".
inline constexpr std::array<std::string_view, 9> kDocumentPropertyNames = {
    "title", "creator", "description", "subject", "created", "modified", "lastModifiedBy", "category", "keywords"};
inline constexpr std::string_view kCustomProperties = "custom";

// A sheet map.
inline constexpr std::string_view kMeta = "meta";
inline constexpr std::string_view kRowOrder = "rowOrder";
inline constexpr std::string_view kColOrder = "colOrder";
inline constexpr std::string_view kCellGrid = "cellGrid";
inline constexpr std::string_view kCellPos = "cellPos";
inline constexpr std::string_view kCells = "cells";
inline constexpr std::string_view kProperties = "properties";
inline constexpr std::string_view kRowHeights = "rowHeights";
inline constexpr std::string_view kColWidths = "colWidths";
inline constexpr std::string_view kSchemas = "schemas";
inline constexpr std::string_view kPivotTables = "pivotTables";
inline constexpr std::string_view kMerges = "merges";
inline constexpr std::string_view kMergeBackups = "mergeBackups";
inline constexpr std::string_view kHiddenRows = "hiddenRows";
inline constexpr std::string_view kHiddenCols = "hiddenCols";
inline constexpr std::string_view kRowFormats = "rowFormats";
inline constexpr std::string_view kColFormats = "colFormats";
inline constexpr std::string_view kComments = "comments";
inline constexpr std::string_view kFilters = "filters";
inline constexpr std::string_view kSparklines = "sparklines";
inline constexpr std::string_view kConditionalFormat = "conditionalFormat";
inline constexpr std::string_view kBindings = "bindings";
inline constexpr std::string_view kGrouping = "grouping";
inline constexpr std::string_view kSorting = "sorting";
inline constexpr std::string_view kRangeSchemas = "rangeSchemas";
inline constexpr std::string_view kFloatingObjects = "floatingObjects";
inline constexpr std::string_view kFloatingObjectGroups = "floatingObjectGroups";

// The feature maps the snapshot writer creates, in creation order.
inline constexpr std::array<std::string_view, 21> kSnapshotFeatureMaps = {
    kProperties, kRowHeights, kColWidths, kSchemas, kPivotTables, kMerges, kMergeBackups,
    kHiddenRows, kHiddenCols, kRowFormats, kColFormats, kComments, kFilters, kSparklines,
    kConditionalFormat, kBindings, kGrouping, kSorting, kRangeSchemas, kFloatingObjects,
    kFloatingObjectGroups};

// A "printSettings" map.
inline constexpr std::string_view kGridlines = "gridlines";
inline constexpr std::string_view kHeadings = "headings";
inline constexpr std::string_view kHCentered = "hCentered";
inline constexpr std::string_view kVCentered = "vCentered";
inline constexpr std::string_view kBlackAndWhite = "blackAndWhite";
inline constexpr std::string_view kDraft = "draft";
inline constexpr std::string_view kPaperSize = "paperSize";
inline constexpr std::string_view kOrientation = "orientation";
inline constexpr std::string_view kScale = "scale";
inline constexpr std::string_view kFitToWidth = "fitToWidth";
inline constexpr std::string_view kFitToHeight = "fitToHeight";
inline constexpr std::string_view kFirstPageNumber = "firstPageNumber";
inline constexpr std::string_view kMargins = "margins";
inline constexpr std::string_view kHeaderFooter = "headerFooter";
inline constexpr std::string_view kPageOrder = "pageOrder";
inline constexpr std::string_view kUsePrinterDefaults = "usePrinterDefaults";
inline constexpr std::string_view kHorizontalDpi = "horizontalDpi";
inline constexpr std::string_view kVerticalDpi = "verticalDpi";
inline constexpr std::string_view kRId = "rId";
inline constexpr std::string_view kUseFirstPageNumber = "useFirstPageNumber";
inline constexpr std::string_view kHasPrintOptions = "hasPrintOptions";
inline constexpr std::string_view kHasPageSetup = "hasPageSetup";
inline constexpr std::string_view kCellComments = "cellComments";
inline constexpr std::string_view kPrintErrors = "printErrors";

// "grouping": the outline groups, one nested map per group under its index.
inline constexpr std::string_view kRowGroups = "rowGroups";
inline constexpr std::string_view kColumnGroups = "columnGroups";
inline constexpr std::string_view kGroupSheetId = "sheetId";
inline constexpr std::string_view kTableSheetId = kGroupSheetId;  // a stored table's sheet
inline constexpr std::string_view kGroupAxis = "axis";
inline constexpr std::string_view kGroupStart = "start";
inline constexpr std::string_view kGroupEnd = "end";
inline constexpr std::string_view kGroupLevel = "level";
inline constexpr std::string_view kGroupCollapsed = "collapsed";
inline constexpr std::string_view kGroupParentId = "parentId";
inline constexpr std::string_view kGroupHidden = "hidden";
inline constexpr std::string_view kGroupCollapsedOnMember = "collapsedOnMember";

// A conditional format's map in "conditionalFormat" ("id" as above; "sheetId"
// as a group's), and each rule map of its "rules" array.
inline constexpr std::string_view kCfSheetId = kGroupSheetId;
inline constexpr std::string_view kCfPivot = "pivot";
inline constexpr std::string_view kCfRanges = "ranges";
inline constexpr std::string_view kCfRangeIdentities = "rangeIdentities";
inline constexpr std::string_view kCfRules = "rules";
inline constexpr std::string_view kCfType = "type";
inline constexpr std::string_view kCfPriority = "priority";
inline constexpr std::string_view kCfStopIfTrue = "stopIfTrue";
inline constexpr std::string_view kCfOperator = "operator";
inline constexpr std::string_view kCfValue1 = "value1";
inline constexpr std::string_view kCfValue2 = "value2";
inline constexpr std::string_view kCfStyle = "style";
inline constexpr std::string_view kCfText = "text";
inline constexpr std::string_view kCfFormula = "formula";
inline constexpr std::string_view kCfColorScale = "colorScale";
inline constexpr std::string_view kCfDataBar = "dataBar";
inline constexpr std::string_view kCfIconSet = "iconSet";
inline constexpr std::string_view kCfRank = "rank";
inline constexpr std::string_view kCfPercent = "percent";
inline constexpr std::string_view kCfBottom = "bottom";
inline constexpr std::string_view kCfAboveAverage = "aboveAverage";
inline constexpr std::string_view kCfEqualAverage = "equalAverage";
inline constexpr std::string_view kCfStdDev = "stdDev";
inline constexpr std::string_view kCfUnique = "unique";
inline constexpr std::string_view kCfBlanks = "blanks";
inline constexpr std::string_view kCfErrors = "errors";
inline constexpr std::string_view kCfTimePeriod = "timePeriod";
// The grouping settings beside the lists.
inline constexpr std::string_view kSummaryRowsBelow = "summaryRowsBelow";
inline constexpr std::string_view kSummaryColumnsRight = "summaryColumnsRight";
inline constexpr std::string_view kShowOutlineSymbols = "showOutlineSymbols";
inline constexpr std::string_view kShowOutlineLevelButtons = "showOutlineLevelButtons";

// A "rangeSchemas" entry (under the schema's id) and a "schemas" entry (under
// the column's id); "id" and "name" as above.
inline constexpr std::string_view kSchemaCreatedAt = "createdAt";
inline constexpr std::string_view kSchemaRanges = "ranges";
inline constexpr std::string_view kSchemaDefinition = "schema";
inline constexpr std::string_view kSchemaEnforcement = "enforcement";
inline constexpr std::string_view kSchemaUi = "ui";
inline constexpr std::string_view kSchemaType = "type";
inline constexpr std::string_view kSchemaConstraints = "constraints";
inline constexpr std::string_view kSchemaDistribution = "distribution";
inline constexpr std::string_view kSchemaDescription = "description";

// A "bindings" entry, under the binding's id.
inline constexpr std::string_view kBindingSheetId = "sheetId";
inline constexpr std::string_view kBindingConnectionId = "connectionId";
inline constexpr std::string_view kBindingColumnMappings = "columnMappings";
inline constexpr std::string_view kBindingAutoGenerateRows = "autoGenerateRows";
inline constexpr std::string_view kBindingHeaderRow = "headerRow";
inline constexpr std::string_view kBindingDataStartRow = "dataStartRow";
inline constexpr std::string_view kBindingPreserveHeaderFormatting = "preserveHeaderFormatting";
inline constexpr std::string_view kBindingLastRefresh = "lastRefresh";
inline constexpr std::string_view kBindingLastRowCount = "lastRowCount";

// Maps the import adds to a sheet.
inline constexpr std::string_view kGridIndex = "gridIndex";
inline constexpr std::string_view kPosToId = "posToId";
inline constexpr std::string_view kIdToPos = "idToPos";
inline constexpr std::string_view kRows = "rows";
inline constexpr std::string_view kCols = "cols";
inline constexpr std::string_view kRowIndex = "rowIndex";
inline constexpr std::string_view kColIndex = "colIndex";

// "meta".
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kDefaultRowHeight = "defaultRowHeight";
inline constexpr std::string_view kDefaultColWidth = "defaultColWidth";
inline constexpr std::string_view kRowBreaks = "rowBreaks";
inline constexpr std::string_view kSelections = "selections";
inline constexpr std::string_view kPrintSettings = "printSettings";
inline constexpr std::string_view kPrintArea = "printArea";
inline constexpr std::string_view kPrintTitles = "printTitles";
inline constexpr std::string_view kHfImages = "hfImages";
inline constexpr std::string_view kExtraSheetViews = "extraSheetViews";
inline constexpr std::string_view kColBreaks = "colBreaks";
inline constexpr std::string_view kTabColor = "tabColor";
inline constexpr std::string_view kTabColorSnake = "tab_color";
inline constexpr std::string_view kSheetHidden = "hidden";
inline constexpr std::string_view kVeryHidden = "veryHidden";
inline constexpr std::string_view kFrozen = "frozen";
inline constexpr std::string_view kVisibility = "visibility";
inline constexpr std::string_view kFrozenRows = "frozenRows";
inline constexpr std::string_view kFrozenCols = "frozenCols";
inline constexpr std::string_view kTrailingColRanges = "trailingColRanges";
// View options, scroll position and split view in "meta".
inline constexpr std::string_view kZoomScale = "zoomScale";
inline constexpr std::string_view kShowGridlines = "showGridlines";
inline constexpr std::string_view kShowRowHeaders = "showRowHeaders";
inline constexpr std::string_view kShowColumnHeaders = "showColumnHeaders";
inline constexpr std::string_view kRightToLeft = "rightToLeft";
inline constexpr std::string_view kShowFormulas = "showFormulas";
inline constexpr std::string_view kShowZeroValues = "showZeroValues";
inline constexpr std::string_view kGridlineColor = "gridlineColor";
inline constexpr std::string_view kScrollTopRow = "scrollTopRow";
inline constexpr std::string_view kScrollLeftCol = "scrollLeftCol";
inline constexpr std::string_view kSplitConfig = "splitConfig";
// Sheet protection in "meta" ("isProtected" as for the workbook), and the
// full record in the nested "protectionDetails" map.
inline constexpr std::string_view kProtectionPasswordHash = "protectionPasswordHash";
inline constexpr std::string_view kProtectionDetails = "protectionDetails";
inline constexpr std::string_view kPasswordHash = "passwordHash";
inline constexpr std::string_view kAlgorithmName = "algorithmName";
inline constexpr std::string_view kSaltValue = "saltValue";
inline constexpr std::string_view kSpinCount = "spinCount";
inline constexpr std::string_view kSelectLockedCells = "selectLockedCells";
inline constexpr std::string_view kSelectUnlockedCells = "selectUnlockedCells";
inline constexpr std::string_view kFormatCells = "formatCells";
inline constexpr std::string_view kFormatColumns = "formatColumns";
inline constexpr std::string_view kFormatRows = "formatRows";
inline constexpr std::string_view kInsertColumns = "insertColumns";
inline constexpr std::string_view kInsertRows = "insertRows";
inline constexpr std::string_view kInsertHyperlinks = "insertHyperlinks";
inline constexpr std::string_view kDeleteColumns = "deleteColumns";
inline constexpr std::string_view kDeleteRows = "deleteRows";
inline constexpr std::string_view kSort = "sort";
inline constexpr std::string_view kUseAutoFilter = "useAutoFilter";
inline constexpr std::string_view kUsePivotTableReports = "usePivotTableReports";
inline constexpr std::string_view kEditObjects = "editObjects";
inline constexpr std::string_view kEditScenarios = "editScenarios";

// A cell entry.
inline constexpr std::string_view kValue = "v";
inline constexpr std::string_view kFormula = "f";
inline constexpr std::string_view kFormulaTemplate = "ft";
inline constexpr std::string_view kFormulaRefs = "fr";
inline constexpr std::string_view kFormulaDynamicArray = "fda";
inline constexpr std::string_view kFormulaVolatile = "fv";
inline constexpr std::string_view kHyperlink = "h";  // the link target
inline constexpr std::string_view kNote = "n";
inline constexpr std::string_view kCellEntryName = "nm";
inline constexpr std::string_view kCellEntryComment = "c";
inline constexpr std::array<std::string_view, 7> kHyperlinkMembers = {kHyperlink, "hl", "hd", "ht", "hu", "hr", "ho"};

// A stored comment: the commented cell's id as hexadecimal text.
inline constexpr std::string_view kCommentCellRef = "cellRef";
// The members of a stored comment that edits after its creation rewrite.
inline constexpr std::string_view kCommentRuns = "runs";
inline constexpr std::string_view kCommentModifiedAt = "modifiedAt";
inline constexpr std::string_view kCommentContent = "content";
inline constexpr std::string_view kCommentContentType = "contentType";
inline constexpr std::string_view kCommentMentions = "mentions";
inline constexpr std::string_view kCommentResolved = "resolved";
inline constexpr std::string_view kNoteVisible = "visible";
inline constexpr std::string_view kNoteHeight = "noteHeight";
inline constexpr std::string_view kNoteWidth = "noteWidth";
// A sparkline's index entry in "sparklines": "idx:<row>,<col>" (decimal).
inline constexpr std::string_view kSparklineIndexPrefix = "idx:";
// A sparkline group in "sparklines": "group:<group id>".
inline constexpr std::string_view kSparklineGroupPrefix = "group:";

// A filter's entry in "filters" ("id" as above).
inline constexpr std::string_view kFilterType = "type";
inline constexpr std::string_view kFilterHeaderStartCellId = "headerStartCellId";
inline constexpr std::string_view kFilterHeaderEndCellId = "headerEndCellId";
inline constexpr std::string_view kFilterDataEndCellId = "dataEndCellId";
inline constexpr std::string_view kFilterColumnFilters = "columnFilters";
inline constexpr std::string_view kFilterSortState = "sortState";
inline constexpr std::string_view kFilterTableId = "tableId";
inline constexpr std::string_view kFilterCreatedAt = "createdAt";
inline constexpr std::string_view kFilterUpdatedAt = "updatedAt";

// A stored merge in its map form (merging writes it; import writes JSON text).
inline constexpr std::string_view kMergeStartRow = "sr";
inline constexpr std::string_view kMergeStartCol = "sc";
inline constexpr std::string_view kMergeEndRow = "er";
inline constexpr std::string_view kMergeEndCol = "ec";
inline constexpr std::string_view kMergeTopLeft = "tl";
inline constexpr std::string_view kMergeBottomRight = "br";
inline constexpr std::string_view kMergeOrd = "ord";

// A properties entry beside the compact format keys (which live with
// their fields in cell_format_doc.cpp's table).
inline constexpr std::string_view kPropBorders = "bd";
inline constexpr std::string_view kPropGradientFill = "gf";
inline constexpr std::string_view kPropProvenance = "pv";
inline constexpr std::string_view kPropValidation = "vl";
inline constexpr std::string_view kPropConnectionId = "ci";
inline constexpr std::string_view kPropExtra = "ex";
inline constexpr std::string_view kPropStyleIndex = "xi";
// The palette index member of a properties entry in JSON-text form.
inline constexpr std::string_view kPropJsonStyle = "s";

// Transaction origins.
inline constexpr std::string_view kOriginUser = "user";
inline constexpr std::string_view kOriginStructure = "structure";
inline constexpr std::string_view kOriginFormula = "formula";

// The condition of a "sheetOrder" that is missing or no array.
inline constexpr std::string_view kSheetOrderMissing = "YrsStorage: sheetOrder array missing from workbook map";

}  // namespace document::key
