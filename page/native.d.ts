// Declarations of everything the desktop client gives a page: the global API object
// `window.__NATIVE__` with its namespaces (the services' `log`, `process`, `shell` and `updater`
// included), the bridge's internals object `window.__NATIVE_INTERNALS__`, and the payloads of
// events and streamed messages. Commands a page is not granted reject with the refusal text.

declare namespace Native {
  // ---- core ----------------------------------------------------------------------------------

  /** A command's arguments: named JSON members, or raw bytes. */
  type InvokeArgs = Record<string, unknown> | number[] | ArrayBuffer | ArrayBufferView;

  interface InvokeOptions {
    /** Extra request headers; they replace the bridge's own of the same name. */
    headers?: Record<string, string> | [string, string][];
    [option: string]: unknown;
  }

  /** The page end of a native message stream; messages arrive in send order. */
  class Channel<T = unknown> {
    constructor(onmessage?: (message: T) => void);
    readonly id: number;
    readonly __NATIVE_CHANNEL_MARKER__: true;
    onmessage: (message: T) => void;
    __NATIVE_TO_IPC_KEY__(): string;
    toJSON(): string;
  }

  /** A native object held for the page under a resource id, freed only by `close`. */
  class Resource {
    constructor(rid: number);
    get rid(): number;
    close(): Promise<void>;
  }

  class PluginListener {
    constructor(plugin: string, event: string, channelId: number);
    plugin: string;
    event: string;
    channelId: number;
    unregister(): Promise<void>;
  }

  interface CoreNamespace {
    readonly Channel: typeof Channel;
    readonly PluginListener: typeof PluginListener;
    readonly Resource: typeof Resource;
    readonly SERIALIZE_TO_IPC_FN: '__NATIVE_TO_IPC_KEY__';
    addPluginListener<T>(plugin: string, event: string, callback: (payload: T) => void): Promise<PluginListener>;
    checkPermissions<T>(plugin: string): Promise<T>;
    requestPermissions<T>(plugin: string): Promise<T>;
    convertFileSrc(filePath: string, protocol?: string): string;
    invoke<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
    isNativeApp(): boolean;
    transformCallback<T = unknown>(callback?: (response: T) => void, once?: boolean): number;
  }

  // ---- dpi -----------------------------------------------------------------------------------

  interface SizeNumbers {
    width: number;
    height: number;
  }
  interface PositionNumbers {
    x: number;
    y: number;
  }

  /** What every size and position has: its kind, its numbers, and the numbers as it is sent. */
  type Geometry<Kind extends string, Numbers> = Numbers & {
    readonly type: Kind;
    __NATIVE_TO_IPC_KEY__(): Numbers;
    toJSON(): Numbers;
  };

  class LogicalSize {
    constructor(width: number, height: number);
    constructor(size: SizeNumbers | { Logical: SizeNumbers });
    toPhysical(scaleFactor: number): PhysicalSize;
  }
  interface LogicalSize extends Geometry<'Logical', SizeNumbers> {}

  class PhysicalSize {
    constructor(width: number, height: number);
    constructor(size: SizeNumbers | { Physical: SizeNumbers });
    toLogical(scaleFactor: number): LogicalSize;
  }
  interface PhysicalSize extends Geometry<'Physical', SizeNumbers> {}

  class LogicalPosition {
    constructor(x: number, y: number);
    constructor(position: PositionNumbers | { Logical: PositionNumbers });
    toPhysical(scaleFactor: number): PhysicalPosition;
  }
  interface LogicalPosition extends Geometry<'Logical', PositionNumbers> {}

  class PhysicalPosition {
    constructor(x: number, y: number);
    constructor(position: PositionNumbers | { Physical: PositionNumbers });
    toLogical(scaleFactor: number): LogicalPosition;
  }
  interface PhysicalPosition extends Geometry<'Physical', PositionNumbers> {}

  type SizeArgument = { Logical: SizeNumbers } | { Physical: SizeNumbers };
  type PositionArgument = { Logical: PositionNumbers } | { Physical: PositionNumbers };

  class Size {
    constructor(size: LogicalSize | PhysicalSize);
    size: LogicalSize | PhysicalSize;
    toLogical(scaleFactor: number): LogicalSize;
    toPhysical(scaleFactor: number): PhysicalSize;
    __NATIVE_TO_IPC_KEY__(): SizeArgument;
    toJSON(): SizeArgument;
  }

  class Position {
    constructor(position: LogicalPosition | PhysicalPosition);
    position: LogicalPosition | PhysicalPosition;
    toLogical(scaleFactor: number): LogicalPosition;
    toPhysical(scaleFactor: number): PhysicalPosition;
    __NATIVE_TO_IPC_KEY__(): PositionArgument;
    toJSON(): PositionArgument;
  }

  interface DpiNamespace {
    readonly LogicalPosition: typeof LogicalPosition;
    readonly LogicalSize: typeof LogicalSize;
    readonly PhysicalPosition: typeof PhysicalPosition;
    readonly PhysicalSize: typeof PhysicalSize;
    readonly Position: typeof Position;
    readonly Size: typeof Size;
  }

  // ---- event ---------------------------------------------------------------------------------

  type EventTarget =
    | { kind: 'Any' }
    | { kind: 'AnyLabel'; label: string }
    | { kind: 'App' }
    | { kind: 'Window'; label: string }
    | { kind: 'Webview'; label: string }
    | { kind: 'WebviewWindow'; label: string };

  /** What a listener receives: the event's name, the listener's id and the emitted payload. */
  interface Event<T> {
    event: string;
    id: number;
    payload: T;
  }

  type EventCallback<T> = (event: Event<T>) => void;
  type UnlistenFn = () => void | Promise<unknown>;

  interface ListenOptions {
    /** A label stands for every window or web view of that label; absent means any target. */
    target?: string | EventTarget;
  }

  interface NativeEventEnum {
    readonly WINDOW_RESIZED: 'native://resize';
    readonly WINDOW_MOVED: 'native://move';
    readonly WINDOW_CLOSE_REQUESTED: 'native://close-requested';
    readonly WINDOW_DESTROYED: 'native://destroyed';
    readonly WINDOW_FOCUS: 'native://focus';
    readonly WINDOW_BLUR: 'native://blur';
    readonly WINDOW_SCALE_FACTOR_CHANGED: 'native://scale-change';
    readonly WINDOW_THEME_CHANGED: 'native://theme-changed';
    readonly WINDOW_CREATED: 'native://window-created';
    readonly WEBVIEW_CREATED: 'native://webview-created';
    readonly DRAG_ENTER: 'native://drag-enter';
    readonly DRAG_OVER: 'native://drag-over';
    readonly DRAG_DROP: 'native://drag-drop';
    readonly DRAG_LEAVE: 'native://drag-leave';
  }

  /** Payloads of the built-in window events. */
  interface ScaleFactorChanged {
    scaleFactor: number;
    size: { width: number; height: number };
  }
  interface DragPayload {
    paths: string[] | null;
    position: { x: number; y: number };
  }
  interface NewObjectPayload {
    label: string;
  }

  interface EventNamespace {
    readonly NativeEvent: NativeEventEnum;
    listen<T>(event: string, handler: EventCallback<T>, options?: ListenOptions): Promise<UnlistenFn>;
    once<T>(event: string, handler: EventCallback<T>, options?: ListenOptions): Promise<UnlistenFn>;
    emit(event: string, payload?: unknown): Promise<void>;
    emitTo(target: string | EventTarget, event: string, payload?: unknown): Promise<void>;
  }

  // ---- image ---------------------------------------------------------------------------------

  /** Image bytes: RGBA pixels for `Image.new`, an encoded file for `Image.fromBytes`. */
  type Bytes = number[] | Uint8Array | ArrayBuffer;

  /** An icon or image argument: a path or icon name, an `Image`, bytes, or RGBA pixels. */
  type ImageArgument = string | Image | Bytes | { rgba: Bytes; width: number; height: number };

  class Image extends Resource {
    static new(rgba: Bytes, width: number, height: number): Promise<Image>;
    static fromBytes(bytes: Bytes): Promise<Image>;
    static fromPath(path: string): Promise<Image>;
    rgba(): Promise<Uint8Array>;
    size(): Promise<{ width: number; height: number }>;
  }

  interface ImageNamespace {
    readonly Image: typeof Image;
    transformImage<T>(image: string | Image | T | null | undefined): string | number | T | null;
  }

  // ---- app -----------------------------------------------------------------------------------

  type Theme = 'light' | 'dark';

  interface AppNamespace {
    defaultWindowIcon(): Promise<Image | null>;
    getName(): Promise<string>;
    getNativeVersion(): Promise<string>;
    getVersion(): Promise<string>;
    hide(): Promise<void>;
    setTheme(theme?: Theme | null): Promise<void>;
    show(): Promise<void>;
  }

  // ---- path ----------------------------------------------------------------------------------

  type BaseDirectoryName =
    | 'Audio' | 'Cache' | 'Config' | 'Data' | 'LocalData' | 'Document' | 'Download' | 'Picture'
    | 'Public' | 'Video' | 'Resource' | 'Temp' | 'AppConfig' | 'AppData' | 'AppLocalData'
    | 'AppCache' | 'AppLog' | 'Desktop' | 'Executable' | 'Font' | 'Home' | 'Runtime' | 'Template';

  /** Each directory's number under its name, and each name under its number. */
  type BaseDirectoryEnum = { readonly [name in BaseDirectoryName]: number } & { readonly [value: number]: BaseDirectoryName };

  interface PathNamespace {
    readonly BaseDirectory: BaseDirectoryEnum;
    audioDir(): Promise<string>;
    cacheDir(): Promise<string>;
    configDir(): Promise<string>;
    dataDir(): Promise<string>;
    localDataDir(): Promise<string>;
    documentDir(): Promise<string>;
    downloadDir(): Promise<string>;
    pictureDir(): Promise<string>;
    publicDir(): Promise<string>;
    videoDir(): Promise<string>;
    resourceDir(): Promise<string>;
    tempDir(): Promise<string>;
    appConfigDir(): Promise<string>;
    appDataDir(): Promise<string>;
    appLocalDataDir(): Promise<string>;
    appCacheDir(): Promise<string>;
    appLogDir(): Promise<string>;
    desktopDir(): Promise<string>;
    executableDir(): Promise<string>;
    fontDir(): Promise<string>;
    homeDir(): Promise<string>;
    runtimeDir(): Promise<string>;
    templateDir(): Promise<string>;
    resolveResource(path: string): Promise<string>;
    basename(path: string, ext?: string): Promise<string>;
    dirname(path: string): Promise<string>;
    extname(path: string): Promise<string>;
    isAbsolute(path: string): Promise<boolean>;
    normalize(path: string): Promise<string>;
    join(...paths: string[]): Promise<string>;
    resolve(...paths: string[]): Promise<string>;
    /** The platform's path separator, without a command. */
    sep(): string;
    /** The platform's path-list delimiter, without a command. */
    delimiter(): string;
  }

  // ---- menu ----------------------------------------------------------------------------------

  type NativeIconName =
    | 'Add' | 'Advanced' | 'Bluetooth' | 'Bookmarks' | 'Caution' | 'ColorPanel' | 'ColumnView'
    | 'Computer' | 'EnterFullScreen' | 'Everyone' | 'ExitFullScreen' | 'FlowView' | 'Folder'
    | 'FolderBurnable' | 'FolderSmart' | 'FollowLinkFreestanding' | 'FontPanel' | 'GoLeft'
    | 'GoRight' | 'Home' | 'IChatTheater' | 'IconView' | 'Info' | 'InvalidDataFreestanding'
    | 'LeftFacingTriangle' | 'ListView' | 'LockLocked' | 'LockUnlocked' | 'MenuMixedState'
    | 'MenuOnState' | 'MobileMe' | 'MultipleDocuments' | 'Network' | 'Path' | 'PreferencesGeneral'
    | 'QuickLook' | 'RefreshFreestanding' | 'Refresh' | 'Remove' | 'RevealFreestanding'
    | 'RightFacingTriangle' | 'Share' | 'Slideshow' | 'SmartBadge' | 'StatusAvailable'
    | 'StatusNone' | 'StatusPartiallyAvailable' | 'StatusUnavailable' | 'StopProgressFreestanding'
    | 'StopProgress' | 'TrashEmpty' | 'TrashFull' | 'User' | 'UserAccounts' | 'UserGroup' | 'UserGuest';

  type NativeIconEnum = { readonly [name in NativeIconName]: name };

  type ItemKind = 'MenuItem' | 'Predefined' | 'Check' | 'Icon' | 'Submenu' | 'Menu';

  interface AboutMetadata {
    name?: string;
    version?: string;
    shortVersion?: string;
    authors?: string[];
    comments?: string;
    copyright?: string;
    license?: string;
    website?: string;
    websiteLabel?: string;
    credits?: string;
    icon?: ImageArgument;
  }

  type PredefinedItem =
    | 'Separator' | 'Copy' | 'Cut' | 'Paste' | 'SelectAll' | 'Undo' | 'Redo' | 'Minimize'
    | 'Maximize' | 'Fullscreen' | 'Hide' | 'HideOthers' | 'ShowAll' | 'CloseWindow' | 'Quit'
    | 'Services' | { About: AboutMetadata | null };

  interface MenuItemOptions {
    id?: string;
    text: string;
    enabled?: boolean;
    accelerator?: string;
    /** Called with the item's id when the user clicks it. */
    action?: (id: string) => void;
  }
  interface CheckMenuItemOptions extends MenuItemOptions {
    checked?: boolean;
  }
  interface IconMenuItemOptions extends MenuItemOptions {
    icon?: NativeIconName | ImageArgument;
  }
  interface PredefinedMenuItemOptions {
    item: PredefinedItem;
    text?: string;
  }
  interface SubmenuOptions {
    id?: string;
    text: string;
    enabled?: boolean;
    items?: MenuChild[];
  }
  interface MenuOptions {
    id?: string;
    items?: MenuChild[];
    /** Called with the id of each clicked item that has no action of its own. */
    action?: (id: string) => void;
  }

  /** A child: an existing item, or the options of a new one. */
  type MenuChild =
    | MenuItemBase
    | MenuItemOptions
    | CheckMenuItemOptions
    | IconMenuItemOptions
    | PredefinedMenuItemOptions
    | SubmenuOptions;

  type MenuItemInstance = MenuItem | CheckMenuItem | IconMenuItem | PredefinedMenuItem | Submenu;

  class MenuItemBase extends Resource {
    get id(): string;
    get kind(): ItemKind;
  }

  interface TextMethods {
    text(): Promise<string>;
    setText(text: string): Promise<void>;
  }
  interface EnabledMethods {
    isEnabled(): Promise<boolean>;
    setEnabled(enabled: boolean): Promise<void>;
  }
  interface AcceleratorMethods {
    setAccelerator(accelerator: string | null): Promise<void>;
  }
  interface ContainerMethods {
    append(items: MenuChild | MenuChild[]): Promise<void>;
    prepend(items: MenuChild | MenuChild[]): Promise<void>;
    insert(items: MenuChild | MenuChild[], position: number): Promise<void>;
    remove(item: MenuItemBase): Promise<void>;
    removeAt(position: number): Promise<MenuItemInstance | null>;
    items(): Promise<MenuItemInstance[]>;
    get(id: string): Promise<MenuItemInstance | null>;
    popup(at?: Position | LogicalPosition | PhysicalPosition | null, window?: Window | string | null): Promise<void>;
  }

  class MenuItem extends MenuItemBase {
    constructor(rid: number, id: string);
    static new(options: MenuItemOptions): Promise<MenuItem>;
  }
  interface MenuItem extends TextMethods, EnabledMethods, AcceleratorMethods {}

  class CheckMenuItem extends MenuItemBase {
    constructor(rid: number, id: string);
    static new(options: CheckMenuItemOptions): Promise<CheckMenuItem>;
    isChecked(): Promise<boolean>;
    setChecked(checked: boolean): Promise<void>;
  }
  interface CheckMenuItem extends TextMethods, EnabledMethods, AcceleratorMethods {}

  class IconMenuItem extends MenuItemBase {
    constructor(rid: number, id: string);
    static new(options: IconMenuItemOptions): Promise<IconMenuItem>;
    setIcon(icon: NativeIconName | ImageArgument | null): Promise<void>;
  }
  interface IconMenuItem extends TextMethods, EnabledMethods, AcceleratorMethods {}

  class PredefinedMenuItem extends MenuItemBase {
    constructor(rid: number, id: string);
    static new(options: PredefinedMenuItemOptions): Promise<PredefinedMenuItem>;
  }
  interface PredefinedMenuItem extends TextMethods {}

  class Submenu extends MenuItemBase {
    constructor(rid: number, id: string);
    static new(options: SubmenuOptions): Promise<Submenu>;
    setAsWindowsMenuForNSApp(): Promise<void>;
    setAsHelpMenuForNSApp(): Promise<void>;
  }
  interface Submenu extends TextMethods, EnabledMethods, ContainerMethods {}

  class Menu extends MenuItemBase {
    constructor(rid: number, id: string);
    static new(options?: MenuOptions): Promise<Menu>;
    static default(): Promise<Menu>;
    /** Resolves to the application menu it replaced. */
    setAsAppMenu(): Promise<Menu | null>;
    /** Resolves to the window menu it replaced; no window means the calling one. */
    setAsWindowMenu(window?: Window | string | null): Promise<Menu | null>;
  }
  interface Menu extends ContainerMethods {}

  interface MenuNamespace {
    readonly NativeIcon: NativeIconEnum;
    readonly CheckMenuItem: typeof CheckMenuItem;
    readonly IconMenuItem: typeof IconMenuItem;
    readonly Menu: typeof Menu;
    readonly MenuItem: typeof MenuItem;
    readonly PredefinedMenuItem: typeof PredefinedMenuItem;
    readonly Submenu: typeof Submenu;
    itemFromKind(item: [rid: number, id: string, kind: ItemKind]): MenuItemInstance;
  }

  // ---- tray ----------------------------------------------------------------------------------

  interface TrayRect {
    position: PhysicalPosition;
    size: PhysicalSize;
  }
  type MouseButton = 'Left' | 'Right' | 'Middle';
  type TrayIconEvent =
    | { type: 'Click'; id: string; position: PhysicalPosition; rect: TrayRect; button: MouseButton; buttonState: 'Up' | 'Down' }
    | { type: 'DoubleClick'; id: string; position: PhysicalPosition; rect: TrayRect; button: MouseButton }
    | { type: 'Enter' | 'Move' | 'Leave'; id: string; position: PhysicalPosition; rect: TrayRect };

  interface TrayIconOptions {
    id?: string;
    menu?: Menu | Submenu;
    icon?: ImageArgument;
    tooltip?: string;
    title?: string;
    tempDirPath?: string;
    iconAsTemplate?: boolean;
    menuOnLeftClick?: boolean;
    showMenuOnLeftClick?: boolean;
    action?: (event: TrayIconEvent) => void;
  }

  class TrayIcon extends Resource {
    constructor(rid: number, id: string);
    id: string;
    static new(options?: TrayIconOptions): Promise<TrayIcon>;
    static getById(id: string): Promise<TrayIcon | null>;
    static removeById(id: string): Promise<void>;
    setIcon(icon: ImageArgument | null): Promise<void>;
    setMenu(menu: Menu | Submenu | null): Promise<void>;
    setTooltip(tooltip: string | null): Promise<void>;
    setTitle(title: string | null): Promise<void>;
    setVisible(visible: boolean): Promise<void>;
    setTempDirPath(path: string | null): Promise<void>;
    setIconAsTemplate(asTemplate: boolean): Promise<void>;
    setMenuOnLeftClick(onLeft: boolean): Promise<void>;
    setShowMenuOnLeftClick(onLeft: boolean): Promise<void>;
  }

  interface TrayNamespace {
    readonly TrayIcon: typeof TrayIcon;
  }

  // ---- window --------------------------------------------------------------------------------

  interface Monitor {
    name: string | null;
    scaleFactor: number;
    position: PhysicalPosition;
    size: PhysicalSize;
  }

  type UserAttentionTypeEnum = { readonly Critical: 1; readonly Informational: 2 };
  type ProgressBarStatusName = 'none' | 'normal' | 'indeterminate' | 'paused' | 'error';
  type ProgressBarStatusEnum = { readonly [name in ProgressBarStatusName as Capitalize<name>]: name };
  type EffectName =
    | 'appearanceBased' | 'light' | 'dark' | 'mediumLight' | 'ultraDark' | 'titlebar' | 'selection'
    | 'menu' | 'popover' | 'sidebar' | 'headerView' | 'sheet' | 'windowBackground' | 'hudWindow'
    | 'fullScreenUI' | 'tooltip' | 'contentBackground' | 'underWindowBackground'
    | 'underPageBackground' | 'mica' | 'blur' | 'acrylic' | 'tabbed' | 'tabbedDark' | 'tabbedLight';
  type EffectEnum = { readonly [name in EffectName as Capitalize<name>]: name };
  type EffectStateName = 'followsWindowActiveState' | 'active' | 'inactive';
  type EffectStateEnum = { readonly [name in EffectStateName as Capitalize<name>]: name };

  type ResizeDirection = 'East' | 'North' | 'NorthEast' | 'NorthWest' | 'South' | 'SouthEast' | 'SouthWest' | 'West';
  type CursorIcon = string;
  /** A colour: "#rgb", "#rrggbb", "#rrggbbaa" text or [r, g, b, a]. */
  type Color = string | [number, number, number, number] | { red: number; green: number; blue: number; alpha: number };
  type TitleBarStyle = 'visible' | 'transparent' | 'overlay';

  interface Effects {
    effects: EffectName[];
    state?: EffectStateName;
    radius?: number;
    color?: Color;
  }

  interface ProgressBarState {
    status?: ProgressBarStatusName;
    progress?: number;
  }

  interface SizeConstraints {
    minWidth?: number;
    minHeight?: number;
    maxWidth?: number;
    maxHeight?: number;
  }

  /** The keys of a window of the application's configuration. */
  interface WindowOptions {
    url?: string;
    center?: boolean;
    x?: number;
    y?: number;
    width?: number;
    height?: number;
    minWidth?: number;
    minHeight?: number;
    maxWidth?: number;
    maxHeight?: number;
    resizable?: boolean;
    maximizable?: boolean;
    minimizable?: boolean;
    closable?: boolean;
    title?: string;
    fullscreen?: boolean;
    focus?: boolean;
    transparent?: boolean;
    maximized?: boolean;
    visible?: boolean;
    decorations?: boolean;
    alwaysOnTop?: boolean;
    alwaysOnBottom?: boolean;
    visibleOnAllWorkspaces?: boolean;
    contentProtected?: boolean;
    skipTaskbar?: boolean;
    theme?: Theme | null;
    titleBarStyle?: TitleBarStyle;
    hiddenTitle?: boolean;
    shadow?: boolean;
    backgroundColor?: Color;
    /** The parent window, or its label. */
    parent?: Window | WebviewWindow | string;
    /** Stand for an existing window: nothing is created. */
    skip?: boolean;
    [key: string]: unknown;
  }

  /** The options of a web view added to a window; position and size in logical pixels. */
  interface WebviewOptions {
    x: number;
    y: number;
    width: number;
    height: number;
    url?: string;
    userAgent?: string;
    dragDropEnabled?: boolean;
    transparent?: boolean;
    focus?: boolean;
    acceptFirstMouse?: boolean;
    windowEffects?: Effects;
    incognito?: boolean;
    zoomHotkeysEnabled?: boolean;
    backgroundThrottling?: 'disabled' | 'suspend' | 'throttle';
    skip?: boolean;
  }

  type DragDropEvent =
    | { type: 'enter'; paths: string[]; position: PhysicalPosition }
    | { type: 'over'; position: PhysicalPosition }
    | { type: 'drop'; paths: string[]; position: PhysicalPosition }
    | { type: 'leave' };

  class CloseRequestedEvent {
    constructor(event: Event<null>);
    event: string;
    id: number;
    preventDefault(): void;
    isPreventDefault(): boolean;
  }

  type SizeLike = Size | LogicalSize | PhysicalSize;
  type PositionLike = Position | LogicalPosition | PhysicalPosition;

  /** What windows, web views and windows-with-web-view share: labels, events, creation events. */
  class WindowObject {
    label: string;
    /** "native://created" and "native://error" stay with this object; other events are aimed at it. */
    listen<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn>;
    once<T>(event: string, handler: EventCallback<T>): Promise<UnlistenFn>;
    emit(event: string, payload?: unknown): Promise<void>;
    emitTo(target: string | EventTarget, event: string, payload?: unknown): Promise<void>;
    onDragDropEvent(handler: EventCallback<DragDropEvent>): Promise<UnlistenFn>;
  }

  interface WindowMethods {
    scaleFactor(): Promise<number>;
    innerPosition(): Promise<PhysicalPosition>;
    outerPosition(): Promise<PhysicalPosition>;
    innerSize(): Promise<PhysicalSize>;
    outerSize(): Promise<PhysicalSize>;
    isFullscreen(): Promise<boolean>;
    isMinimized(): Promise<boolean>;
    isMaximized(): Promise<boolean>;
    isFocused(): Promise<boolean>;
    isDecorated(): Promise<boolean>;
    isResizable(): Promise<boolean>;
    isMaximizable(): Promise<boolean>;
    isMinimizable(): Promise<boolean>;
    isClosable(): Promise<boolean>;
    isVisible(): Promise<boolean>;
    isEnabled(): Promise<boolean>;
    title(): Promise<string>;
    theme(): Promise<Theme | null>;
    center(): Promise<void>;
    requestUserAttention(requestType?: 1 | 2 | null): Promise<void>;
    setResizable(resizable: boolean): Promise<void>;
    setEnabled(enabled: boolean): Promise<void>;
    setMaximizable(maximizable: boolean): Promise<void>;
    setMinimizable(minimizable: boolean): Promise<void>;
    setClosable(closable: boolean): Promise<void>;
    setTitle(title: string): Promise<void>;
    maximize(): Promise<void>;
    unmaximize(): Promise<void>;
    toggleMaximize(): Promise<void>;
    minimize(): Promise<void>;
    unminimize(): Promise<void>;
    show(): Promise<void>;
    hide(): Promise<void>;
    /** Asks the window to close, as the user's close button does. */
    close(): Promise<void>;
    destroy(): Promise<void>;
    setDecorations(decorations: boolean): Promise<void>;
    setShadow(enable: boolean): Promise<void>;
    setEffects(effects: Effects): Promise<void>;
    clearEffects(): Promise<void>;
    setAlwaysOnTop(alwaysOnTop: boolean): Promise<void>;
    setAlwaysOnBottom(alwaysOnBottom: boolean): Promise<void>;
    setContentProtected(protected_: boolean): Promise<void>;
    setSize(size: SizeLike): Promise<void>;
    setMinSize(size?: SizeLike | null): Promise<void>;
    setMaxSize(size?: SizeLike | null): Promise<void>;
    setSizeConstraints(constraints: SizeConstraints): Promise<void>;
    setPosition(position: PositionLike): Promise<void>;
    setFullscreen(fullscreen: boolean): Promise<void>;
    setFocus(): Promise<void>;
    setIcon(icon: ImageArgument): Promise<void>;
    setSkipTaskbar(skip: boolean): Promise<void>;
    setCursorGrab(grab: boolean): Promise<void>;
    setCursorVisible(visible: boolean): Promise<void>;
    setCursorIcon(icon: CursorIcon): Promise<void>;
    setBackgroundColor(color: Color | null): Promise<void>;
    setCursorPosition(position: PositionLike): Promise<void>;
    setIgnoreCursorEvents(ignore: boolean): Promise<void>;
    /** Must be called while the primary mouse button is held. */
    startDragging(): Promise<void>;
    startResizeDragging(direction: ResizeDirection): Promise<void>;
    setBadgeCount(count?: number | null): Promise<void>;
    setBadgeLabel(label?: string | null): Promise<void>;
    setOverlayIcon(icon?: ImageArgument): Promise<void>;
    setProgressBar(state: ProgressBarState): Promise<void>;
    setVisibleOnAllWorkspaces(visible: boolean): Promise<void>;
    setTitleBarStyle(style: TitleBarStyle): Promise<void>;
    setTheme(theme?: Theme | null): Promise<void>;
    onResized(handler: EventCallback<PhysicalSize>): Promise<UnlistenFn>;
    onMoved(handler: EventCallback<PhysicalPosition>): Promise<UnlistenFn>;
    /** The window is destroyed after the handler unless it calls `preventDefault`. */
    onCloseRequested(handler: (event: CloseRequestedEvent) => void | Promise<void>): Promise<UnlistenFn>;
    onFocusChanged(handler: EventCallback<boolean>): Promise<UnlistenFn>;
    onScaleChanged(handler: EventCallback<ScaleFactorChanged>): Promise<UnlistenFn>;
    onThemeChanged(handler: EventCallback<Theme>): Promise<UnlistenFn>;
  }

  class Window extends WindowObject {
    /** Creates a window unless `options.skip`; the outcome is "native://created" or "native://error". */
    constructor(label: string, options?: WindowOptions);
    static getByLabel(label: string): Promise<Window | null>;
    static getCurrent(): Window;
    static getAll(): Promise<Window[]>;
    static getFocusedWindow(): Promise<Window | null>;
  }
  interface Window extends WindowMethods {}

  interface WindowNamespace {
    readonly CloseRequestedEvent: typeof CloseRequestedEvent;
    readonly Effect: EffectEnum;
    readonly EffectState: EffectStateEnum;
    readonly LogicalPosition: typeof LogicalPosition;
    readonly LogicalSize: typeof LogicalSize;
    readonly PhysicalPosition: typeof PhysicalPosition;
    readonly PhysicalSize: typeof PhysicalSize;
    readonly ProgressBarStatus: ProgressBarStatusEnum;
    readonly UserAttentionType: UserAttentionTypeEnum;
    readonly Window: typeof Window;
    availableMonitors(): Promise<Monitor[]>;
    currentMonitor(): Promise<Monitor | null>;
    cursorPosition(): Promise<PhysicalPosition>;
    getAllWindows(): Promise<Window[]>;
    getCurrentWindow(): Window;
    monitorFromPoint(x: number, y: number): Promise<Monitor | null>;
    primaryMonitor(): Promise<Monitor | null>;
  }

  // ---- webview -------------------------------------------------------------------------------

  interface WebviewOnlyMethods {
    position(): Promise<PhysicalPosition>;
    size(): Promise<PhysicalSize>;
    setZoom(scaleFactor: number): Promise<void>;
    reparent(window: Window | WebviewWindow | string): Promise<void>;
    clearAllBrowsingData(): Promise<void>;
  }

  class Webview extends WindowObject {
    /** Adds a web view to the window unless `options.skip`; the outcome is a creation event. */
    constructor(window: Window, label: string, options: WebviewOptions | { skip: true });
    window: Window;
    static getByLabel(label: string): Promise<Webview | null>;
    static getCurrent(): Webview;
    static getAll(): Promise<Webview[]>;
    close(): Promise<void>;
    setSize(size: SizeLike): Promise<void>;
    setPosition(position: PositionLike): Promise<void>;
    setFocus(): Promise<void>;
    hide(): Promise<void>;
    show(): Promise<void>;
    setBackgroundColor(color: Color | null): Promise<void>;
  }
  interface Webview extends WebviewOnlyMethods {}

  interface WebviewNamespace {
    readonly Webview: typeof Webview;
    getAllWebviews(): Promise<Webview[]>;
    getCurrentWebview(): Webview;
  }

  // ---- webviewWindow -------------------------------------------------------------------------

  /** A window and its web view under one label: window methods act on the window. */
  class WebviewWindow extends WindowObject {
    constructor(label: string, options?: WindowOptions);
    static getByLabel(label: string): Promise<WebviewWindow | null>;
    static getCurrent(): WebviewWindow;
    static getAll(): Promise<WebviewWindow[]>;
  }
  interface WebviewWindow extends WindowMethods, WebviewOnlyMethods {}

  interface WebviewWindowNamespace {
    readonly WebviewWindow: typeof WebviewWindow;
    getAllWebviewWindows(): Promise<WebviewWindow[]>;
    getCurrentWebviewWindow(): WebviewWindow;
  }

  // ---- mocks ---------------------------------------------------------------------------------

  interface MocksNamespace {
    /** Answers every command with the handler's result instead of the native side. */
    mockIPC(handler: (cmd: string, args?: InvokeArgs) => unknown): void;
    mockWindows(current: string): void;
    mockConvertFileSrc(osName: string): void;
    clearMocks(): void;
  }

  // ---- log -----------------------------------------------------------------------------------

  /** 1 trace, 2 debug, 3 info, 4 warn, 5 error. */
  type LogLevel = 1 | 2 | 3 | 4 | 5;

  interface LogOptions {
    file?: string;
    line?: number;
    keyValues?: Record<string, string | undefined>;
  }

  /** The payload of the "log://log" event: one routed log line. */
  interface LogRecord {
    message: string;
    level: LogLevel;
  }

  interface LogNamespace {
    trace(message: string, options?: LogOptions): Promise<void>;
    debug(message: string, options?: LogOptions): Promise<void>;
    info(message: string, options?: LogOptions): Promise<void>;
    warn(message: string, options?: LogOptions): Promise<void>;
    error(message: string, options?: LogOptions): Promise<void>;
    attachLogger(fn: (record: LogRecord) => void): Promise<() => Promise<void>>;
    attachConsole(): Promise<() => Promise<void>>;
  }

  // ---- process -------------------------------------------------------------------------------

  interface ProcessNamespace {
    exit(code?: number): Promise<void>;
    relaunch(): Promise<void>;
  }

  // ---- shell ---------------------------------------------------------------------------------

  interface SpawnOptions {
    sidecar?: boolean;
    cwd?: string;
    env?: Record<string, string> | null;
    /** Absent: UTF-8 text; "raw": bytes; else a WHATWG encoding label. */
    encoding?: string;
  }

  type Output = string | number[];

  /** The answer of `execute`. */
  interface ChildProcess<O extends Output = string> {
    code: number | null;
    signal: number | null;
    stdout: O;
    stderr: O;
  }

  interface TerminatedPayload {
    code: number | null;
    signal: number | null;
  }

  /** One message of a spawned program. */
  type ChildEvent<O extends Output = string> =
    | { event: 'Stdout'; payload: O }
    | { event: 'Stderr'; payload: O }
    | { event: 'Error'; payload: string }
    | { event: 'Terminated'; payload: TerminatedPayload };

  class EventEmitter<E extends Record<string, unknown>> {
    addListener<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
    removeListener<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
    on<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
    once<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
    off<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
    removeAllListeners<N extends keyof E>(eventName?: N): this;
    emit<N extends keyof E>(eventName: N, arg: E[N]): boolean;
    listenerCount<N extends keyof E>(eventName: N): number;
    prependListener<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
    prependOnceListener<N extends keyof E>(eventName: N, listener: (arg: E[N]) => void): this;
  }

  class Child {
    constructor(pid: number);
    pid: number;
    write(data: string | number[] | Uint8Array): Promise<void>;
    kill(): Promise<void>;
  }

  class Command<O extends Output = string> extends EventEmitter<{ close: TerminatedPayload; error: string }> {
    constructor(program: string, args?: string | string[], options?: SpawnOptions);
    static create<O extends Output = string>(program: string, args?: string | string[], options?: SpawnOptions): Command<O>;
    static sidecar<O extends Output = string>(program: string, args?: string | string[], options?: SpawnOptions): Command<O>;
    readonly stdout: EventEmitter<{ data: O }>;
    readonly stderr: EventEmitter<{ data: O }>;
    spawn(): Promise<Child>;
    execute(): Promise<ChildProcess<O>>;
  }

  interface ShellNamespace {
    open(path: string, openWith?: string): Promise<void>;
    readonly Command: typeof Command;
    readonly Child: typeof Child;
    readonly EventEmitter: typeof EventEmitter;
  }

  // ---- updater -------------------------------------------------------------------------------

  interface CheckOptions {
    headers?: HeadersInit;
    /** Milliseconds for each request. */
    timeout?: number;
    proxy?: string;
    target?: string;
  }

  interface DownloadOptions {
    /** Already as [name, value] pairs. */
    headers?: [string, string][];
    timeout?: number;
  }

  /** One message of a download, in order: Started, Progress for each chunk, Finished. */
  type DownloadEvent =
    | { event: 'Started'; data: { contentLength: number | null } }
    | { event: 'Progress'; data: { chunkLength: number } }
    | { event: 'Finished' };

  class Update extends Resource {
    available: boolean;
    currentVersion: string;
    version: string;
    date: string | null;
    body: string | null;
    rawJson: Record<string, unknown>;
    /** The verified package of the last download, until it is installed or closed. */
    downloadedBytes?: Resource;
    download(onEvent?: (event: DownloadEvent) => void, options?: DownloadOptions): Promise<void>;
    /** Rejects, sending nothing, before a download. */
    install(): Promise<void>;
    downloadAndInstall(onEvent?: (event: DownloadEvent) => void, options?: DownloadOptions): Promise<void>;
  }

  interface UpdaterNamespace {
    check(options?: CheckOptions): Promise<Update | null>;
    readonly Update: typeof Update;
  }

  // ---- the global objects --------------------------------------------------------------------

  interface Api {
    readonly app: AppNamespace;
    readonly core: CoreNamespace;
    readonly dpi: DpiNamespace;
    readonly event: EventNamespace;
    readonly image: ImageNamespace;
    readonly menu: MenuNamespace;
    readonly mocks: MocksNamespace;
    readonly path: PathNamespace;
    readonly tray: TrayNamespace;
    readonly webview: WebviewNamespace;
    readonly webviewWindow: WebviewWindowNamespace;
    readonly window: WindowNamespace;
    readonly log: LogNamespace;
    readonly process: ProcessNamespace;
    readonly shell: ShellNamespace;
    readonly updater: UpdaterNamespace;
  }

  /** The bridge's internals object. */
  interface Internals {
    invoke<T>(cmd: string, payload?: InvokeArgs | null, options?: InvokeOptions): Promise<T>;
    transformCallback<T = unknown>(callback?: (response: T) => unknown, once?: boolean): number;
    convertFileSrc(filePath: string, protocol?: string): string;
    ipc(message: { cmd: string; callback: number; error: number; payload: unknown; options?: InvokeOptions }): void;
    postMessage(message: { cmd: string; callback: number; error: number; payload: unknown; options?: InvokeOptions }): void;
    readonly metadata: {
      currentWindow: { label: string };
      currentWebview: { label: string; windowLabel?: string };
    };
    readonly plugins: { path?: { sep: string; delimiter: string }; [service: string]: unknown };
    readonly Channel: typeof Channel;
    readonly __NATIVE_PATTERN__: { readonly pattern: 'brownfield' };
  }
}

interface Window {
  readonly __NATIVE__: Native.Api;
  readonly __NATIVE_INTERNALS__: Native.Internals;
  readonly isNativeApp: true;
}
