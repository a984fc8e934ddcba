// The commands and arguments every function of the global API object sends, and what it makes of
// the answer: one table per namespace, run against the `mocks` namespace.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { plain } from './helpers/page.mjs';
import { mockedApiPage } from './helpers/native_api.mjs';

const kMonitor = { name: 'DP-1', scaleFactor: 2, position: { x: 0, y: 10 }, size: { width: 800, height: 600 } };

// Each row: what the row is, the call, the command, its arguments, the answer (default null) and
// a check of the result (default: the answer passed through).
async function runTable(rows, setup = () => ({})) {
  for (const [what, call, cmd, args, answer = null, check] of rows) {
    const env = mockedApiPage();
    env.answer = () => answer;
    const result = await call(env.api, setup(env.api));
    assert.deepEqual(env.sent(), [[cmd, args]], what);
    if (check) check(result, env.api, what);
    else assert.deepEqual(plain(result ?? null), answer, what);
  }
}

const isPhysicalPosition = (x, y) => (result, api, what) => {
  assert.ok(result instanceof api.dpi.PhysicalPosition, what);
  assert.deepEqual([result.type, result.x, result.y], ['Physical', x, y], what);
};
const isPhysicalSize = (width, height) => (result, api, what) => {
  assert.ok(result instanceof api.dpi.PhysicalSize, what);
  assert.deepEqual([result.type, result.width, result.height], ['Physical', width, height], what);
};
const isMonitor = (result, api, what) => {
  assert.deepEqual(plain(result), kMonitor, what);
  assert.ok(result.position instanceof api.dpi.PhysicalPosition && result.size instanceof api.dpi.PhysicalSize, what);
};
const isInstance = (className, fields) => (result, api, what) => {
  const [namespace, name] = className.split('.');
  assert.ok(result instanceof api[namespace][name], what);
  for (const [key, value] of Object.entries(fields)) assert.deepEqual(plain(result[key]), value, `${what}: ${key}`);
};

describe('commands', () => {
  test('app', () =>
    runTable([
      ['getName', (a) => a.app.getName(), 'plugin:app|name', {}, 'Zoraradod'],
      ['getVersion', (a) => a.app.getVersion(), 'plugin:app|version', {}, '1.0.0'],
      ['getNativeVersion', (a) => a.app.getNativeVersion(), 'plugin:app|native_version', {}, '2.0.0'],
      ['show', (a) => a.app.show(), 'plugin:app|app_show', {}],
      ['hide', (a) => a.app.hide(), 'plugin:app|app_hide', {}],
      ['setTheme', (a) => a.app.setTheme('dark'), 'plugin:app|set_app_theme', { theme: 'dark' }],
      ['defaultWindowIcon', (a) => a.app.defaultWindowIcon(), 'plugin:app|default_window_icon', {}, 5, isInstance('image.Image', { rid: 5 })],
      ['defaultWindowIcon, none', (a) => a.app.defaultWindowIcon(), 'plugin:app|default_window_icon', {}, null],
    ]));

  test('core', () =>
    runTable([
      ['invoke', (a) => a.core.invoke('plugin:x|y', { a: 1 }), 'plugin:x|y', { a: 1 }, 'answer'],
      ['invoke without arguments', (a) => a.core.invoke('plugin:x|y'), 'plugin:x|y', {}],
      ['checkPermissions', (a) => a.core.checkPermissions('camera'), 'plugin:camera|check_permissions', {}],
      ['requestPermissions', (a) => a.core.requestPermissions('camera'), 'plugin:camera|request_permissions', {}],
      ['PluginListener.unregister', (a) => new a.core.PluginListener('geo', 'moved', 12).unregister(), 'plugin:geo|remove_listener', { event: 'moved', channelId: 12 }],
      ['Resource.close', (a) => new a.core.Resource(44).close(), 'plugin:resources|close', { rid: 44 }],
    ]));

  test('event', () =>
    runTable([
      ['emit', (a) => a.event.emit('ping', { n: 1 }), 'plugin:event|emit', { event: 'ping', payload: { n: 1 } }],
      ['emitTo a label', (a) => a.event.emitTo('main', 'ping', 2), 'plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'main' }, event: 'ping', payload: 2 }],
      ['emitTo a target', (a) => a.event.emitTo({ kind: 'App' }, 'ping'), 'plugin:event|emit_to', { target: { kind: 'App' }, event: 'ping' }],
    ]));

  test('image', () =>
    runTable([
      ['new', (a) => a.image.Image.new([1, 2, 3, 4], 1, 1), 'plugin:image|new', { rgba: [1, 2, 3, 4], width: 1, height: 1 }, 9, isInstance('image.Image', { rid: 9 })],
      ['fromBytes', (a) => a.image.Image.fromBytes([137, 80]), 'plugin:image|from_bytes', { bytes: [137, 80] }, 10, isInstance('image.Image', { rid: 10 })],
      ['fromPath', (a) => a.image.Image.fromPath('/i.png'), 'plugin:image|from_path', { path: '/i.png' }, 11, isInstance('image.Image', { rid: 11 })],
      ['rgba', (a) => new a.image.Image(3).rgba(), 'plugin:image|rgba', { rid: 3 }, [1, 2, 255], (result) => {
        assert.equal(Object.prototype.toString.call(result), '[object Uint8Array]');
        assert.deepEqual([...result], [1, 2, 255]);
      }],
      ['size', (a) => new a.image.Image(3).size(), 'plugin:image|size', { rid: 3 }, { width: 2, height: 1 }],
      ['close', (a) => new a.image.Image(3).close(), 'plugin:resources|close', { rid: 3 }],
    ]));

  test('path', () => {
    const directories = ['audioDir', 'cacheDir', 'configDir', 'dataDir', 'localDataDir', 'documentDir', 'downloadDir',
      'pictureDir', 'publicDir', 'videoDir', 'resourceDir', 'tempDir', 'appConfigDir', 'appDataDir', 'appLocalDataDir',
      'appCacheDir', 'appLogDir', 'desktopDir', 'executableDir', 'fontDir', 'homeDir', 'runtimeDir', 'templateDir'];
    return runTable([
      ...directories.map((name, index) => [name, (a) => a.path[name](), 'plugin:path|resolve_directory', { directory: index + 1 }, '/d']),
      ['resolveResource', (a) => a.path.resolveResource('x.txt'), 'plugin:path|resolve_directory', { directory: 11, path: 'x.txt' }, '/r/x.txt'],
      ['basename', (a) => a.path.basename('d/f.txt', '.txt'), 'plugin:path|basename', { path: 'd/f.txt', ext: '.txt' }, 'f'],
      ['dirname', (a) => a.path.dirname('d/f'), 'plugin:path|dirname', { path: 'd/f' }, 'd'],
      ['extname', (a) => a.path.extname('f.txt'), 'plugin:path|extname', { path: 'f.txt' }, 'txt'],
      ['isAbsolute', (a) => a.path.isAbsolute('/f'), 'plugin:path|is_absolute', { path: '/f' }, true],
      ['normalize', (a) => a.path.normalize('a/./b'), 'plugin:path|normalize', { path: 'a/./b' }, 'a/b'],
      ['join of two', (a) => a.path.join('a', 'b'), 'plugin:path|join', { paths: ['a', 'b'] }, 'a/b'],
      ['resolve', (a) => a.path.resolve('a', '/b', 'c'), 'plugin:path|resolve', { paths: ['a', '/b', 'c'] }, '/b/c'],
    ]);
  });

  test('menu', () => {
    const item = (api) => new api.menu.MenuItem(7, 'save');
    const check = (api) => new api.menu.CheckMenuItem(8, 'bold');
    const menu = (api) => new api.menu.Menu(1, 'root');
    const sub = (api) => new api.menu.Submenu(2, 'file');
    const isItem = (className, rid, id) => isInstance(className, { rid, id });
    return runTable([
      ['MenuItem.text', (a) => item(a).text(), 'plugin:menu|text', { rid: 7, kind: 'MenuItem' }, 'Save'],
      ['MenuItem.setText', (a) => item(a).setText('S'), 'plugin:menu|set_text', { rid: 7, kind: 'MenuItem', text: 'S' }],
      ['MenuItem.isEnabled', (a) => item(a).isEnabled(), 'plugin:menu|is_enabled', { rid: 7, kind: 'MenuItem' }, true],
      ['MenuItem.setEnabled', (a) => item(a).setEnabled(false), 'plugin:menu|set_enabled', { rid: 7, kind: 'MenuItem', enabled: false }],
      ['MenuItem.setAccelerator', (a) => item(a).setAccelerator('Ctrl+S'), 'plugin:menu|set_accelerator', { rid: 7, kind: 'MenuItem', accelerator: 'Ctrl+S' }],
      ['Check.isChecked', (a) => check(a).isChecked(), 'plugin:menu|is_checked', { rid: 8 }, true],
      ['Check.setChecked', (a) => check(a).setChecked(true), 'plugin:menu|set_checked', { rid: 8, checked: true }],
      ['Check.text', (a) => check(a).text(), 'plugin:menu|text', { rid: 8, kind: 'Check' }, 'Bold'],
      ['Icon.setIcon', (a) => new a.menu.IconMenuItem(9, 'i').setIcon(new a.image.Image(30)), 'plugin:menu|set_icon', { rid: 9, icon: 30 }],
      ['Icon.setIcon, none', (a) => new a.menu.IconMenuItem(9, 'i').setIcon(), 'plugin:menu|set_icon', { rid: 9, icon: null }],
      ['Predefined.setText', (a) => new a.menu.PredefinedMenuItem(4, 'p').setText('Q'), 'plugin:menu|set_text', { rid: 4, kind: 'Predefined', text: 'Q' }],
      ['Submenu.setEnabled', (a) => sub(a).setEnabled(true), 'plugin:menu|set_enabled', { rid: 2, kind: 'Submenu', enabled: true }],
      ['append one', (a) => menu(a).append(item(a)), 'plugin:menu|append', { rid: 1, kind: 'Menu', items: [[7, 'MenuItem']] }],
      ['prepend a list', (a) => sub(a).prepend([item(a), { text: 'new' }]), 'plugin:menu|prepend', { rid: 2, kind: 'Submenu', items: [[7, 'MenuItem'], { text: 'new' }] }],
      ['insert', (a) => menu(a).insert([check(a)], 2), 'plugin:menu|insert', { rid: 1, kind: 'Menu', items: [[8, 'Check']], position: 2 }],
      ['remove', (a) => menu(a).remove(item(a)), 'plugin:menu|remove', { rid: 1, kind: 'Menu', item: [7, 'MenuItem'] }],
      ['removeAt', (a) => menu(a).removeAt(0), 'plugin:menu|remove_at', { rid: 1, kind: 'Menu', position: 0 }, [20, 'x', 'Check'], isItem('menu.CheckMenuItem', 20, 'x')],
      ['removeAt past the end', (a) => menu(a).removeAt(9), 'plugin:menu|remove_at', { rid: 1, kind: 'Menu', position: 9 }, null],
      ['get', (a) => sub(a).get('y'), 'plugin:menu|get', { rid: 2, kind: 'Submenu', id: 'y' }, [21, 'y', 'Submenu'], isItem('menu.Submenu', 21, 'y')],
      ['get, none', (a) => sub(a).get('z'), 'plugin:menu|get', { rid: 2, kind: 'Submenu', id: 'z' }, null],
      ['items by kind', (a) => menu(a).items(), 'plugin:menu|items', { rid: 1, kind: 'Menu' },
        [[1, 'a', 'Submenu'], [2, 'b', 'Predefined'], [3, 'c', 'Check'], [4, 'd', 'Icon'], [5, 'e', 'MenuItem']],
        (result, api) => {
          const classes = ['Submenu', 'PredefinedMenuItem', 'CheckMenuItem', 'IconMenuItem', 'MenuItem'];
          result.forEach((each, i) => assert.ok(each instanceof api.menu[classes[i]], classes[i]));
          assert.deepEqual(result.map((each) => [each.rid, each.id, each.kind]),
            [[1, 'a', 'Submenu'], [2, 'b', 'Predefined'], [3, 'c', 'Check'], [4, 'd', 'Icon'], [5, 'e', 'MenuItem']]);
        }],
      ['popup at a bare position in a window', (a) => menu(a).popup(new a.dpi.LogicalPosition(3, 4), a.window.getCurrentWindow()),
        'plugin:menu|popup', { rid: 1, kind: 'Menu', window: 'main', at: { Logical: { x: 3, y: 4 } } }],
      ['popup anywhere', (a) => sub(a).popup(), 'plugin:menu|popup', { rid: 2, kind: 'Submenu', window: null, at: null }],
      ['Menu.default', (a) => a.menu.Menu.default(), 'plugin:menu|create_default', {}, [30, 'd'], isItem('menu.Menu', 30, 'd')],
      ['setAsAppMenu', (a) => menu(a).setAsAppMenu(), 'plugin:menu|set_as_app_menu', { rid: 1 }, [31, 'old'], isItem('menu.Menu', 31, 'old')],
      ['setAsAppMenu, none before', (a) => menu(a).setAsAppMenu(), 'plugin:menu|set_as_app_menu', { rid: 1 }, null],
      ['setAsWindowMenu', (a) => menu(a).setAsWindowMenu('main'), 'plugin:menu|set_as_window_menu', { rid: 1, window: 'main' }, null],
      ['setAsWindowMenu, calling window', (a) => menu(a).setAsWindowMenu(), 'plugin:menu|set_as_window_menu', { rid: 1, window: null }, null],
      ['setAsWindowsMenuForNSApp', (a) => sub(a).setAsWindowsMenuForNSApp(), 'plugin:menu|set_as_windows_menu_for_nsapp', { rid: 2 }],
      ['setAsHelpMenuForNSApp', (a) => sub(a).setAsHelpMenuForNSApp(), 'plugin:menu|set_as_help_menu_for_nsapp', { rid: 2 }],
    ]);
  });

  test('tray', () => {
    const icon = (api) => new api.tray.TrayIcon(5, 'tray-1');
    return runTable([
      ['getById', (a) => a.tray.TrayIcon.getById('t'), 'plugin:tray|get_by_id', { id: 't' }, 6, isInstance('tray.TrayIcon', { rid: 6, id: 't' })],
      ['getById, none', (a) => a.tray.TrayIcon.getById('t'), 'plugin:tray|get_by_id', { id: 't' }, null],
      ['removeById', (a) => a.tray.TrayIcon.removeById('t'), 'plugin:tray|remove_by_id', { id: 't' }],
      ['setIcon', (a) => icon(a).setIcon('/i.png'), 'plugin:tray|set_icon', { rid: 5, icon: '/i.png' }],
      ['setIcon, none', (a) => icon(a).setIcon(null), 'plugin:tray|set_icon', { rid: 5, icon: null }],
      ['setMenu', (a) => icon(a).setMenu(new a.menu.Menu(1, 'm')), 'plugin:tray|set_menu', { rid: 5, menu: [1, 'Menu'] }],
      ['setMenu, none', (a) => icon(a).setMenu(null), 'plugin:tray|set_menu', { rid: 5, menu: null }],
      ['setTooltip', (a) => icon(a).setTooltip('tip'), 'plugin:tray|set_tooltip', { rid: 5, tooltip: 'tip' }],
      ['setTitle', (a) => icon(a).setTitle('T'), 'plugin:tray|set_title', { rid: 5, title: 'T' }],
      ['setVisible', (a) => icon(a).setVisible(false), 'plugin:tray|set_visible', { rid: 5, visible: false }],
      ['setTempDirPath', (a) => icon(a).setTempDirPath('/tmp/t'), 'plugin:tray|set_temp_dir_path', { rid: 5, path: '/tmp/t' }],
      ['setIconAsTemplate', (a) => icon(a).setIconAsTemplate(true), 'plugin:tray|set_icon_as_template', { rid: 5, asTemplate: true }],
      ['setMenuOnLeftClick', (a) => icon(a).setMenuOnLeftClick(true), 'plugin:tray|set_show_menu_on_left_click', { rid: 5, onLeft: true }],
      ['setShowMenuOnLeftClick', (a) => icon(a).setShowMenuOnLeftClick(false), 'plugin:tray|set_show_menu_on_left_click', { rid: 5, onLeft: false }],
      ['close', (a) => icon(a).close(), 'plugin:resources|close', { rid: 5 }],
    ]);
  });

  test('window functions', () =>
    runTable([
      ['getAllWindows', (a) => a.window.getAllWindows(), 'plugin:window|get_all_windows', {}, ['main', 'two'], (result, api) => {
        assert.ok(result.every((w) => w instanceof api.window.Window));
        assert.deepEqual(result.map((w) => w.label), ['main', 'two']);
      }],
      ['availableMonitors', (a) => a.window.availableMonitors(), 'plugin:window|available_monitors', {}, [kMonitor], (result, api, what) => isMonitor(result[0], api, what)],
      ['currentMonitor', (a) => a.window.currentMonitor(), 'plugin:window|current_monitor', {}, kMonitor, isMonitor],
      ['primaryMonitor, none', (a) => a.window.primaryMonitor(), 'plugin:window|primary_monitor', {}, null],
      ['monitorFromPoint', (a) => a.window.monitorFromPoint(5, 6), 'plugin:window|monitor_from_point', { x: 5, y: 6 }, kMonitor, isMonitor],
      ['cursorPosition', (a) => a.window.cursorPosition(), 'plugin:window|cursor_position', {}, { x: 1.5, y: 2 }, isPhysicalPosition(1.5, 2)],
    ]));

  test('Window methods', () => {
    const labelOnly = [
      ['scaleFactor', 'scale_factor', 2], ['isFullscreen', 'is_fullscreen', false], ['isMinimized', 'is_minimized', false],
      ['isMaximized', 'is_maximized', true], ['isFocused', 'is_focused', true], ['isDecorated', 'is_decorated', true],
      ['isResizable', 'is_resizable', true], ['isMaximizable', 'is_maximizable', true], ['isMinimizable', 'is_minimizable', true],
      ['isClosable', 'is_closable', true], ['isVisible', 'is_visible', true], ['isEnabled', 'is_enabled', true],
      ['title', 'title', 'Zoraradod'], ['theme', 'theme', 'dark'], ['center', 'center'], ['maximize', 'maximize'],
      ['unmaximize', 'unmaximize'], ['toggleMaximize', 'toggle_maximize'], ['minimize', 'minimize'],
      ['unminimize', 'unminimize'], ['show', 'show'], ['hide', 'hide'], ['close', 'close'], ['destroy', 'destroy'],
      ['setFocus', 'set_focus'], ['startDragging', 'start_dragging'],
    ];
    const withValue = [
      ['setResizable', 'set_resizable', false], ['setEnabled', 'set_enabled', true], ['setMaximizable', 'set_maximizable', false],
      ['setMinimizable', 'set_minimizable', false], ['setClosable', 'set_closable', false], ['setTitle', 'set_title', 'T'],
      ['setDecorations', 'set_decorations', false], ['setShadow', 'set_shadow', true],
      ['setEffects', 'set_effects', { effects: ['blur'], state: 'active' }], ['setAlwaysOnTop', 'set_always_on_top', true],
      ['setAlwaysOnBottom', 'set_always_on_bottom', true], ['setContentProtected', 'set_content_protected', true],
      ['setFullscreen', 'set_fullscreen', true], ['setSkipTaskbar', 'set_skip_taskbar', true],
      ['setCursorGrab', 'set_cursor_grab', true], ['setCursorVisible', 'set_cursor_visible', false],
      ['setCursorIcon', 'set_cursor_icon', 'hand'], ['setBackgroundColor', 'set_background_color', [1, 2, 3, 255]],
      ['setIgnoreCursorEvents', 'set_ignore_cursor_events', true], ['startResizeDragging', 'start_resize_dragging', 'East'],
      ['setBadgeCount', 'set_badge_count', 3], ['setBadgeLabel', 'set_badge_label', 'new'],
      ['setProgressBar', 'set_progress_bar', { status: 'normal', progress: 50 }],
      ['setVisibleOnAllWorkspaces', 'set_visible_on_all_workspaces', true], ['setTitleBarStyle', 'set_title_bar_style', 'overlay'],
      ['setTheme', 'set_theme', 'light'],
    ];
    const w = (api) => new api.window.Window('two', { skip: true });
    return runTable([
      ...labelOnly.map(([method, command, answer = null]) => [method, (a) => w(a)[method](), `plugin:window|${command}`, { label: 'two' }, answer]),
      ...withValue.map(([method, command, value]) => [method, (a) => w(a)[method](value), `plugin:window|${command}`, { label: 'two', value }]),
      ['innerPosition', (a) => w(a).innerPosition(), 'plugin:window|inner_position', { label: 'two' }, { x: 3, y: 4 }, isPhysicalPosition(3, 4)],
      ['outerPosition', (a) => w(a).outerPosition(), 'plugin:window|outer_position', { label: 'two' }, { x: 1, y: 2 }, isPhysicalPosition(1, 2)],
      ['innerSize', (a) => w(a).innerSize(), 'plugin:window|inner_size', { label: 'two' }, { width: 8, height: 6 }, isPhysicalSize(8, 6)],
      ['outerSize', (a) => w(a).outerSize(), 'plugin:window|outer_size', { label: 'two' }, { width: 9, height: 7 }, isPhysicalSize(9, 7)],
      ['requestUserAttention, none', (a) => w(a).requestUserAttention(), 'plugin:window|request_user_attention', { label: 'two', value: null }],
      ['requestUserAttention, critical', (a) => w(a).requestUserAttention(a.window.UserAttentionType.Critical), 'plugin:window|request_user_attention', { label: 'two', value: { type: 'Critical' } }],
      ['requestUserAttention, other', (a) => w(a).requestUserAttention(2), 'plugin:window|request_user_attention', { label: 'two', value: { type: 'Informational' } }],
      ['clearEffects', (a) => w(a).clearEffects(), 'plugin:window|set_effects', { label: 'two', value: null }],
      ['setSize, bare', (a) => w(a).setSize(new a.dpi.LogicalSize(4, 3)), 'plugin:window|set_size', { label: 'two', value: { Logical: { width: 4, height: 3 } } }],
      ['setSize, wrapped', (a) => w(a).setSize(new a.dpi.Size(new a.dpi.PhysicalSize(4, 3))), 'plugin:window|set_size', { label: 'two', value: { Physical: { width: 4, height: 3 } } }],
      ['setMinSize', (a) => w(a).setMinSize(new a.dpi.PhysicalSize(2, 1)), 'plugin:window|set_min_size', { label: 'two', value: { Physical: { width: 2, height: 1 } } }],
      ['setMinSize, none', (a) => w(a).setMinSize(), 'plugin:window|set_min_size', { label: 'two', value: null }],
      ['setMaxSize, none', (a) => w(a).setMaxSize(null), 'plugin:window|set_max_size', { label: 'two', value: null }],
      ['setSizeConstraints', (a) => w(a).setSizeConstraints({ minWidth: 100, maxWidth: 0, maxHeight: 300 }), 'plugin:window|set_size_constraints',
        { label: 'two', value: { minWidth: { Logical: 100 }, minHeight: null, maxWidth: null, maxHeight: { Logical: 300 } } }],
      ['setPosition, bare', (a) => w(a).setPosition(new a.dpi.PhysicalPosition(5, 6)), 'plugin:window|set_position', { label: 'two', value: { Physical: { x: 5, y: 6 } } }],
      ['setCursorPosition, wrapped', (a) => w(a).setCursorPosition(new a.dpi.Position(new a.dpi.LogicalPosition(1, 2))), 'plugin:window|set_cursor_position', { label: 'two', value: { Logical: { x: 1, y: 2 } } }],
      ['setIcon', (a) => w(a).setIcon(new a.image.Image(12)), 'plugin:window|set_icon', { label: 'two', value: 12 }],
      ['setOverlayIcon', (a) => w(a).setOverlayIcon([1, 2]), 'plugin:window|set_overlay_icon', { label: 'two', value: [1, 2] }],
      ['setOverlayIcon, none', (a) => w(a).setOverlayIcon(), 'plugin:window|set_overlay_icon', { label: 'two' }],
    ]);
  });

  test('webview', () => {
    const v = (api) => new api.webview.Webview(new api.window.Window('main', { skip: true }), 'side', { skip: true });
    return runTable([
      ['getAllWebviews', (a) => a.webview.getAllWebviews(), 'plugin:webview|get_all_webviews', {}, [{ windowLabel: 'main', label: 'side' }], (result, api) => {
        assert.ok(result[0] instanceof api.webview.Webview && result[0].window instanceof api.window.Window);
        assert.deepEqual([result[0].label, result[0].window.label], ['side', 'main']);
      }],
      ['position', (a) => v(a).position(), 'plugin:webview|webview_position', { label: 'side' }, { x: 0, y: 30 }, isPhysicalPosition(0, 30)],
      ['size', (a) => v(a).size(), 'plugin:webview|webview_size', { label: 'side' }, { width: 10, height: 20 }, isPhysicalSize(10, 20)],
      ['close', (a) => v(a).close(), 'plugin:webview|webview_close', { label: 'side' }],
      ['setSize', (a) => v(a).setSize(new a.dpi.LogicalSize(4, 3)), 'plugin:webview|set_webview_size', { label: 'side', value: { Logical: { width: 4, height: 3 } } }],
      ['setPosition', (a) => v(a).setPosition(new a.dpi.LogicalPosition(1, 1)), 'plugin:webview|set_webview_position', { label: 'side', value: { Logical: { x: 1, y: 1 } } }],
      ['setFocus', (a) => v(a).setFocus(), 'plugin:webview|set_webview_focus', { label: 'side' }],
      ['hide', (a) => v(a).hide(), 'plugin:webview|webview_hide', { label: 'side' }],
      ['show', (a) => v(a).show(), 'plugin:webview|webview_show', { label: 'side' }],
      ['setZoom', (a) => v(a).setZoom(1.5), 'plugin:webview|set_webview_zoom', { label: 'side', value: 1.5 }],
      ['setBackgroundColor', (a) => v(a).setBackgroundColor('#102030'), 'plugin:webview|set_webview_background_color', { label: 'side', value: '#102030' }],
      ['reparent to a label', (a) => v(a).reparent('two'), 'plugin:webview|reparent', { label: 'side', window: 'two' }],
      ['reparent to a window', (a) => v(a).reparent(new a.window.Window('three', { skip: true })), 'plugin:webview|reparent', { label: 'side', window: 'three' }],
      ['clearAllBrowsingData', (a) => v(a).clearAllBrowsingData(), 'plugin:webview|clear_all_browsing_data', {}],
    ]);
  });

  test('webviewWindow: window methods act on the window, the rest on the web view', () => {
    const ww = (api) => new api.webviewWindow.WebviewWindow('main', { skip: true });
    return runTable([
      ['getAllWebviewWindows', (a) => a.webviewWindow.getAllWebviewWindows(), 'plugin:window|get_all_windows', {}, ['main'], (result, api) => {
        assert.ok(result[0] instanceof api.webviewWindow.WebviewWindow);
        assert.equal(result[0].label, 'main');
      }],
      ...['close', 'show', 'hide', 'setFocus'].map((method) =>
        [method, (a) => ww(a)[method](), `plugin:window|${method === 'setFocus' ? 'set_focus' : method}`, { label: 'main' }]),
      ['setSize', (a) => ww(a).setSize(new a.dpi.LogicalSize(4, 3)), 'plugin:window|set_size', { label: 'main', value: { Logical: { width: 4, height: 3 } } }],
      ['setPosition', (a) => ww(a).setPosition(new a.dpi.LogicalPosition(4, 3)), 'plugin:window|set_position', { label: 'main', value: { Logical: { x: 4, y: 3 } } }],
      ['innerSize', (a) => ww(a).innerSize(), 'plugin:window|inner_size', { label: 'main' }, { width: 1, height: 1 }, isPhysicalSize(1, 1)],
      ['setTitle', (a) => ww(a).setTitle('T'), 'plugin:window|set_title', { label: 'main', value: 'T' }],
      ['position', (a) => ww(a).position(), 'plugin:webview|webview_position', { label: 'main' }, { x: 0, y: 0 }, isPhysicalPosition(0, 0)],
      ['size', (a) => ww(a).size(), 'plugin:webview|webview_size', { label: 'main' }, { width: 2, height: 2 }, isPhysicalSize(2, 2)],
      ['setZoom', (a) => ww(a).setZoom(2), 'plugin:webview|set_webview_zoom', { label: 'main', value: 2 }],
      ['reparent', (a) => ww(a).reparent('x'), 'plugin:webview|reparent', { label: 'main', window: 'x' }],
      ['clearAllBrowsingData', (a) => ww(a).clearAllBrowsingData(), 'plugin:webview|clear_all_browsing_data', {}],
    ]);
  });
});
