// The global API object beyond single commands: its shape, geometry, events and their helpers,
// creation events, menu and tray options, mocks and rejections.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, nativeResponse, plain, readApiBundle, settle } from './helpers/page.mjs';
import { callBack, mockedApiPage } from './helpers/native_api.mjs';

const kNamespaces = ['app', 'core', 'dpi', 'event', 'image', 'menu', 'mocks', 'path', 'tray', 'webview', 'webviewWindow', 'window'];

describe('shape', () => {
  test('twelve frozen namespaces without prototype on an extensible object', () => {
    const { page, api } = mockedApiPage();
    assert.deepEqual(Object.keys(api), kNamespaces);
    assert.ok(Object.isExtensible(api));
    for (const name of kNamespaces) {
      assert.equal(Object.getPrototypeOf(api[name]), null, name);
      assert.ok(Object.isFrozen(api[name]), name);
    }
    page.run(`
      window.__NATIVE__.app = null;
      window.__NATIVE__.window.getCurrentWindow = null;
      window.__NATIVE__.window.Extra = 1;`);
    assert.equal(typeof api.app.getName, 'function');
    assert.equal(typeof api.window.getCurrentWindow, 'function');
    assert.equal(api.window.Extra, undefined);
  });

  test('enumerations are read-only getters with their values', () => {
    const { page, api } = mockedApiPage();
    const cases = [
      ['event', 'NativeEvent', 'WINDOW_CLOSE_REQUESTED', 'native://close-requested'],
      ['event', 'NativeEvent', 'DRAG_LEAVE', 'native://drag-leave'],
      ['path', 'BaseDirectory', 'AppLog', 17],
      ['path', 'BaseDirectory', 23, 'Template'],
      ['window', 'UserAttentionType', 'Informational', 2],
      ['window', 'ProgressBarStatus', 'Indeterminate', 'indeterminate'],
      ['window', 'Effect', 'FullScreenUI', 'fullScreenUI'],
      ['window', 'Effect', 'TabbedLight', 'tabbedLight'],
      ['window', 'EffectState', 'FollowsWindowActiveState', 'followsWindowActiveState'],
      ['menu', 'NativeIcon', 'UserGuest', 'UserGuest'],
    ];
    for (const [namespace, name, member, value] of cases) {
      const descriptor = Object.getOwnPropertyDescriptor(api[namespace], name);
      assert.equal(typeof descriptor.get, 'function', name);
      assert.equal(descriptor.set, undefined, name);
      assert.equal(api[namespace][name][member], value, `${name}.${member}`);
      page.run(`window.__NATIVE__.${namespace}.${name}[${JSON.stringify(member)}] = 'changed'`);
      assert.equal(api[namespace][name][member], value, `${name}.${member} stays`);
    }
    assert.equal(Object.keys(api.event.NativeEvent).length, 14);
    assert.equal(Object.keys(api.menu.NativeIcon).length, 56);
    assert.equal(Object.keys(api.window.Effect).length, 25);
    assert.equal(Object.keys(api.path.BaseDirectory).length, 46);
  });

  test('the service scripts add their namespaces beside the twelve', () => {
    const page = createPage();
    page.loadAll();
    const api = page.window.__NATIVE__;
    assert.deepEqual(Object.keys(api), [...kNamespaces, 'log', 'process', 'shell', 'updater']);
    assert.ok(page.window.__NATIVE__.updater.Update.prototype instanceof api.core.Resource);
  });
});

describe('geometry', () => {
  test('the three forms of each class, and what each sends', () => {
    const { api } = mockedApiPage();
    const { LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition } = api.dpi;
    const cases = [
      [new LogicalSize(4, 3), 'Logical', { width: 4, height: 3 }],
      [new LogicalSize({ width: 4, height: 3 }), 'Logical', { width: 4, height: 3 }],
      [new LogicalSize({ Logical: { width: 4, height: 3 } }), 'Logical', { width: 4, height: 3 }],
      [new PhysicalSize({ Physical: { width: 8, height: 6 } }), 'Physical', { width: 8, height: 6 }],
      [new LogicalPosition({ x: -1, y: 2 }), 'Logical', { x: -1, y: 2 }],
      [new PhysicalPosition(7, 9), 'Physical', { x: 7, y: 9 }],
      [new PhysicalPosition({ Physical: { x: 7, y: 9 } }), 'Physical', { x: 7, y: 9 }],
    ];
    for (const [value, type, numbers] of cases) {
      assert.equal(value.type, type);
      assert.deepEqual(plain(value[api.core.SERIALIZE_TO_IPC_FN]()), numbers);
      assert.deepEqual(plain(value.toJSON()), numbers);
    }
    assert.equal(api.core.SERIALIZE_TO_IPC_FN, '__NATIVE_TO_IPC_KEY__');
  });

  test('conversions by scale factor, and the wrappers', () => {
    const { api } = mockedApiPage();
    const { LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position } = api.dpi;
    const physical = new LogicalSize(100, 50).toPhysical(2);
    assert.ok(physical instanceof PhysicalSize);
    assert.deepEqual([physical.width, physical.height], [200, 100]);
    const logical = new PhysicalPosition(30, 15).toLogical(1.5);
    assert.ok(logical instanceof LogicalPosition);
    assert.deepEqual([logical.x, logical.y], [20, 10]);

    const size = new LogicalSize(10, 20);
    const wrapped = new Size(size);
    assert.equal(wrapped.toLogical(3), size, 'already logical: the same object');
    assert.deepEqual(plain(wrapped.toPhysical(3)), { width: 30, height: 60 });
    assert.deepEqual(plain(wrapped), { Logical: { width: 10, height: 20 } });
    const position = new Position(new PhysicalPosition(4, 8));
    assert.equal(position.toPhysical(2), position.position);
    assert.ok(position.toLogical(2) instanceof LogicalPosition);
    assert.deepEqual(plain(position.toLogical(2)), { x: 2, y: 4 });
    assert.deepEqual(plain(position[api.core.SERIALIZE_TO_IPC_FN]()), { Physical: { x: 4, y: 8 } });
  });

  test('through the real bridge a size argument is sent in its wrapped form', async () => {
    const page = createPage();
    page.loadAll();
    page.run("window.__NATIVE__.window.getCurrentWindow().setSize(new window.__NATIVE__.dpi.LogicalSize(640, 480))");
    await settle();
    assert.deepEqual(page.commands(), ['plugin:window|set_size']);
    assert.deepEqual(JSON.parse(page.requests[0].init.body), { label: 'main', value: { Logical: { width: 640, height: 480 } } });
  });
});

describe('events', () => {
  test('listen normalizes the target and resolves to an unlisten function', async () => {
    const env = mockedApiPage();
    env.answer = (cmd) => (cmd === 'plugin:event|listen' ? 41 : null);
    const cases = [
      [undefined, { kind: 'Any' }],
      [{ target: 'main' }, { kind: 'AnyLabel', label: 'main' }],
      [{ target: { kind: 'Window', label: 'two' } }, { kind: 'Window', label: 'two' }],
    ];
    for (const [options, target] of cases) {
      env.calls.length = 0;
      const unlisten = await env.api.event.listen('ping', () => {}, options);
      const [[cmd, args]] = env.sent();
      assert.equal(cmd, 'plugin:event|listen');
      assert.deepEqual(args.target, target);
      assert.equal(typeof env.page.window[`_${args.handler}`], 'function', 'the handler is a lasting callback');
      await unlisten();
      assert.deepEqual(env.sent()[1], ['plugin:event|unlisten', { event: 'ping', eventId: 41 }]);
    }
  });

  test('once sends the unlisten before the handler runs, and only once', async () => {
    const env = mockedApiPage();
    env.answer = (cmd) => (cmd === 'plugin:event|listen' ? 7 : null);
    const seen = [];
    await env.api.event.once('ping', (event) => seen.push([plain(event), env.sent().map(([cmd]) => cmd)]));
    const handlerId = env.sent()[0][1].handler;
    callBack(env.page, handlerId, { event: 'ping', id: 7, payload: 'x' });
    assert.deepEqual(seen, [[{ event: 'ping', id: 7, payload: 'x' }, ['plugin:event|listen', 'plugin:event|unlisten']]]);
    assert.deepEqual(env.sent()[1], ['plugin:event|unlisten', { event: 'ping', eventId: 7 }]);
  });

  test('window objects listen with their own target', async () => {
    const env = mockedApiPage();
    env.answer = () => 1;
    const { window, webview, webviewWindow } = env.api;
    const objects = [
      [window.getCurrentWindow(), 'Window'],
      [webview.getCurrentWebview(), 'Webview'],
      [webviewWindow.getCurrentWebviewWindow(), 'WebviewWindow'],
    ];
    for (const [object, kind] of objects) {
      env.calls.length = 0;
      await object.listen('tick', () => {});
      await object.once('tock', () => {});
      assert.deepEqual(env.sent().map(([, args]) => args.target), [{ kind, label: 'main' }, { kind, label: 'main' }], kind);
    }
  });

  test('the event helpers convert payloads; helpers of several events remove them all', async () => {
    const env = mockedApiPage();
    let nextId = 100;
    env.answer = (cmd) => (cmd === 'plugin:event|listen' ? nextId++ : null);
    const w = env.api.window.getCurrentWindow();
    const received = [];
    const fire = (name, payload) => {
      const [, args] = env.sent().find(([cmd, a]) => cmd === 'plugin:event|listen' && a.event === name);
      callBack(env.page, args.handler, { event: name, id: 0, payload });
    };
    await w.onResized((e) => received.push(['resized', e.payload]));
    await w.onMoved((e) => received.push(['moved', e.payload]));
    await w.onScaleChanged((e) => received.push(['scale', e.payload]));
    await w.onThemeChanged((e) => received.push(['theme', e.payload]));
    const unlistenFocus = await w.onFocusChanged((e) => received.push(['focus', e.payload]));
    const unlistenDrag = await w.onDragDropEvent((e) => received.push(['drag', e.payload]));
    fire('native://resize', { width: 3, height: 4 });
    fire('native://move', { x: 5, y: 6 });
    fire('native://scale-change', { scaleFactor: 2, size: { width: 1, height: 1 } });
    fire('native://theme-changed', 'dark');
    fire('native://focus', null);
    fire('native://blur', null);
    fire('native://drag-enter', { paths: ['/a'], position: { x: 1, y: 2 } });
    fire('native://drag-over', { paths: null, position: { x: 3, y: 4 } });
    fire('native://drag-drop', { paths: ['/a'], position: { x: 5, y: 6 } });
    fire('native://drag-leave', null);
    assert.ok(received[0][1] instanceof env.api.dpi.PhysicalSize);
    assert.ok(received[1][1] instanceof env.api.dpi.PhysicalPosition);
    assert.ok(received[6][1].position instanceof env.api.dpi.PhysicalPosition);
    assert.deepEqual(plain(received), [
      ['resized', { width: 3, height: 4 }],
      ['moved', { x: 5, y: 6 }],
      ['scale', { scaleFactor: 2, size: { width: 1, height: 1 } }],
      ['theme', 'dark'],
      ['focus', true],
      ['focus', false],
      ['drag', { type: 'enter', paths: ['/a'], position: { x: 1, y: 2 } }],
      ['drag', { type: 'over', position: { x: 3, y: 4 } }],
      ['drag', { type: 'drop', paths: ['/a'], position: { x: 5, y: 6 } }],
      ['drag', { type: 'leave' }],
    ]);
    env.calls.length = 0;
    nextId = 0;
    await unlistenFocus();
    await unlistenDrag();
    assert.deepEqual(env.sent().map(([cmd, args]) => [cmd, args.event]), [
      ['plugin:event|unlisten', 'native://focus'],
      ['plugin:event|unlisten', 'native://blur'],
      ['plugin:event|unlisten', 'native://drag-enter'],
      ['plugin:event|unlisten', 'native://drag-over'],
      ['plugin:event|unlisten', 'native://drag-drop'],
      ['plugin:event|unlisten', 'native://drag-leave'],
    ]);
  });

  test('a helper whose second listen fails removes the first before it rejects', async () => {
    const env = mockedApiPage();
    env.answer = (cmd, args) => {
      if (cmd === 'plugin:event|listen' && args.event === 'native://blur') throw 'refused';
      return 5;
    };
    await assert.rejects(env.api.window.getCurrentWindow().onFocusChanged(() => {}), (reason) => reason === 'refused');
    assert.deepEqual(env.sent().at(-1), ['plugin:event|unlisten', { event: 'native://focus', eventId: 5 }]);
  });

  test('close requests: destroy unless prevented, nothing after a failing callback', async () => {
    const cases = [
      ['not prevented', () => {}, ['plugin:window|destroy']],
      ['prevented', (event) => event.preventDefault(), []],
      ['prevented after an await', async (event) => { await null; event.preventDefault(); }, []],
      ['callback fails', () => { throw new Error('no'); }, []],
    ];
    for (const [what, callback, after] of cases) {
      const env = mockedApiPage();
      env.answer = (cmd) => (cmd === 'plugin:event|listen' ? 3 : null);
      const seen = [];
      await env.api.window.getCurrentWindow().onCloseRequested((event) => {
        seen.push([event instanceof env.api.window.CloseRequestedEvent, event.event, event.id, event.isPreventDefault()]);
        return callback(event);
      });
      const [, args] = env.sent()[0];
      assert.deepEqual(args.target, { kind: 'Window', label: 'main' }, what);
      env.calls.length = 0;
      const handled = callBack(env.page, args.handler, { event: 'native://close-requested', id: 3, payload: null });
      await handled.catch(() => {});
      assert.deepEqual(seen, [[true, 'native://close-requested', 3, false]], what);
      assert.deepEqual(env.sent().map(([cmd]) => cmd), after, what);
      if (after.length) assert.deepEqual(env.sent()[0][1], { label: 'main' });
    }
  });
});

describe('creation', () => {
  test('a new window is created with its label and parent, and tells its local listeners', async () => {
    const env = mockedApiPage();
    const { Window } = env.api.window;
    const parents = [[undefined, undefined], ['main', 'main'], [new Window('main', { skip: true }), 'main']];
    for (const [parent, label] of parents) {
      env.calls.length = 0;
      const created = [];
      const w = new Window('two', { title: 'Two', parent });
      await w.listen('native://created', (event) => created.push(plain(event)));
      await settle();
      assert.deepEqual(env.sent(), [['plugin:window|create', { options: { title: 'Two', label: 'two', ...(label && { parent: label }) } }]]);
      assert.deepEqual(created, [{ event: 'native://created', id: -1 }]);
    }
  });

  test('a failed creation throws nothing and hands the rejection to native://error', async () => {
    const env = mockedApiPage();
    const reason = { message: 'a webview with label `x` already exists' };
    env.answer = () => { throw reason; };
    const cases = [
      ['Window', () => new env.api.window.Window('x'), 'plugin:window|create'],
      ['Webview', () => new env.api.webview.Webview(env.api.window.getCurrentWindow(), 'x', { x: 0, y: 0, width: 9, height: 9 }), 'plugin:webview|create_webview'],
      ['WebviewWindow', () => new env.api.webviewWindow.WebviewWindow('x', { url: 'https://a/' }), 'plugin:webview|create_webview_window'],
    ];
    for (const [what, make, cmd] of cases) {
      env.calls.length = 0;
      const errors = [];
      const object = make();
      await object.once('native://error', (event) => errors.push(event));
      await object.listen('native://created', () => errors.push('created'));
      await settle();
      assert.equal(env.sent()[0][0], cmd, what);
      assert.equal(errors.length, 1, what);
      assert.equal(errors[0].payload, reason, `${what}: the rejection value itself`);
      assert.deepEqual([errors[0].event, errors[0].id], ['native://error', -1], what);
    }
    assert.deepEqual(env.sent()[0][1], { options: { url: 'https://a/', label: 'x' } });
  });

  test('skip sends nothing; creation events stay local, other emits go to the event service', async () => {
    const env = mockedApiPage();
    const w = new env.api.window.Window('main', { skip: true });
    const local = [];
    const remove = await w.listen('native://created', (event) => local.push(plain(event)));
    await w.emit('native://created', { hello: 1 });
    await w.emitTo('other', 'native://created', 2);
    assert.deepEqual(env.sent(), []);
    assert.deepEqual(local, [{ event: 'native://created', id: -1, payload: { hello: 1 } }, { event: 'native://created', id: -1, payload: 2 }]);
    remove();
    await w.emit('native://created');
    assert.equal(local.length, 2, 'removed');
    await w.emit('ping', 1);
    await w.emitTo('other', 'ping', 2);
    assert.deepEqual(env.sent(), [
      ['plugin:event|emit', { event: 'ping', payload: 1 }],
      ['plugin:event|emit_to', { target: { kind: 'AnyLabel', label: 'other' }, event: 'ping', payload: 2 }],
    ]);
  });

  test('lookups by label and the focused window', async () => {
    const env = mockedApiPage();
    env.answer = (cmd, args) => {
      if (cmd === 'plugin:window|get_all_windows') return ['main', 'two', 'three'];
      if (cmd === 'plugin:webview|get_all_webviews') return [{ windowLabel: 'main', label: 'main' }];
      if (cmd === 'plugin:window|is_focused') return args.label === 'two';
      return null;
    };
    const { Window } = env.api.window;
    assert.equal((await Window.getByLabel('three')).label, 'three');
    assert.equal(await Window.getByLabel('four'), null);
    assert.equal((await env.api.webviewWindow.WebviewWindow.getByLabel('two')).label, 'two');
    assert.equal(await env.api.webview.Webview.getByLabel('nope'), null);
    assert.equal((await env.api.webview.Webview.getByLabel('main')).window.label, 'main');
    env.calls.length = 0;
    assert.equal((await Window.getFocusedWindow()).label, 'two');
    assert.deepEqual(env.sent().map(([cmd, args]) => [cmd, args.label]), [
      ['plugin:window|get_all_windows', undefined],
      ['plugin:window|is_focused', 'main'],
      ['plugin:window|is_focused', 'two'],
    ]);
    assert.equal(Window.getCurrent().label, 'main');
    assert.equal(env.api.webview.Webview.getCurrent().label, 'main');
  });

  test('WebviewWindow.setBackgroundColor sends the web view command only after the window took it', async () => {
    const refusal = 'window.set_background_color not allowed. Permissions associated with this command: window:allow-set-background-color';
    const env = mockedApiPage();
    env.answer = (cmd) => { if (cmd === 'plugin:window|set_background_color') throw refusal; return null; };
    const ww = env.api.webviewWindow.getCurrentWebviewWindow();
    await assert.rejects(ww.setBackgroundColor('#000'), (reason) => reason === refusal);
    assert.deepEqual(env.sent(), [['plugin:window|set_background_color', { label: 'main', value: '#000' }]]);
    env.answer = () => null;
    env.calls.length = 0;
    await ww.setBackgroundColor([0, 0, 0, 0]);
    assert.deepEqual(env.sent().map(([cmd]) => cmd), ['plugin:window|set_background_color', 'plugin:webview|set_webview_background_color']);
  });
});

describe('menu and tray options', () => {
  test('menu new: top-level action, images, references and a click channel for each new item', async () => {
    const env = mockedApiPage();
    env.answer = () => [70, 'root'];
    const { menu, image } = env.api;
    const clicks = [];
    const existing = new menu.MenuItem(5, 'old');
    const created = await menu.Menu.new({
      id: 'root',
      action: (id) => clicks.push(['root', id]),
      items: [
        existing,
        { id: 'save', text: 'Save', action: (id) => clicks.push(['save', id]) },
        { text: 'Plain' },
        { id: 'pic', text: 'Picture', icon: new image.Image(33), action: (id) => clicks.push(['pic', id]) },
        { item: { About: { name: 'Zoraradod', icon: new image.Image(34) } } },
        { item: 'Separator' },
        { text: 'More', items: [{ id: 'deep', text: 'Deep', action: (id) => clicks.push(['deep', id]) }, existing] },
      ],
    });
    assert.ok(created instanceof menu.Menu);
    assert.deepEqual([created.rid, created.id, created.kind], [70, 'root', 'Menu']);
    const [[cmd, args]] = env.calls;
    assert.equal(cmd, 'plugin:menu|new');
    const channelOf = (value) => Number(/^__CHANNEL__:(\d+)$/.exec(JSON.stringify(value).slice(1, -1))[1]);
    const sent = plain(args);
    assert.deepEqual(sent.kind, 'Menu');
    assert.deepEqual(sent.options.items[0], [5, 'MenuItem']);
    assert.equal(sent.options.items[6].items[1][0], 5);
    const withoutHandlers = JSON.parse(JSON.stringify(sent, (key, value) => (key === 'handler' ? 'channel' : value)));
    assert.deepEqual(withoutHandlers, {
      kind: 'Menu',
      options: {
        id: 'root',
        items: [
          [5, 'MenuItem'],
          { id: 'save', text: 'Save', handler: 'channel' },
          { text: 'Plain' },
          { id: 'pic', text: 'Picture', icon: 33, handler: 'channel' },
          { item: { About: { name: 'Zoraradod', icon: 34 } } },
          { item: 'Separator' },
          { text: 'More', items: [{ id: 'deep', text: 'Deep', handler: 'channel' }, [5, 'MenuItem']] },
        ],
      },
      handler: 'channel',
    });
    // Each channel delivers to its own action.
    const deliver = (handler, id) => callBack(env.page, channelOf(handler), { message: id, id: 0 });
    deliver(args.handler, 'root');
    deliver(args.options.items[1].handler, 'save');
    deliver(args.options.items[3].handler, 'pic');
    deliver(args.options.items[6].items[0].handler, 'deep');
    assert.deepEqual(clicks, [['root', 'root'], ['save', 'save'], ['pic', 'pic'], ['deep', 'deep']]);
  });

  test('each item class creates its own kind', async () => {
    const env = mockedApiPage();
    env.answer = () => [1, 'i'];
    const kinds = [['MenuItem', 'MenuItem'], ['CheckMenuItem', 'Check'], ['IconMenuItem', 'Icon'], ['PredefinedMenuItem', 'Predefined'], ['Submenu', 'Submenu'], ['Menu', 'Menu']];
    for (const [className, kind] of kinds) {
      env.calls.length = 0;
      const item = await env.api.menu[className].new();
      assert.ok(item instanceof env.api.menu[className], className);
      assert.equal(item.kind, kind);
      assert.deepEqual(env.sent()[0][1].kind, kind);
      assert.deepEqual(env.sent()[0][1].options, {});
    }
    const item = await env.api.menu.IconMenuItem.new({ text: 'i', icon: 'Folder' });
    assert.deepEqual(env.sent().at(-1)[1].options, { text: 'i', icon: 'Folder' });
    assert.equal(item.id, 'i');
  });

  test('tray new: menu reference, image, and an action that receives geometry objects', async () => {
    const env = mockedApiPage();
    env.answer = () => [12, 'tray-1'];
    const { tray, menu, image, dpi } = env.api;
    const events = [];
    const icon = await tray.TrayIcon.new({
      id: 'tray-1',
      tooltip: 'Zoraradod',
      menu: new menu.Menu(4, 'm'),
      icon: new image.Image(8),
      action: (event) => events.push(event),
    });
    assert.ok(icon instanceof tray.TrayIcon);
    assert.deepEqual([icon.rid, icon.id], [12, 'tray-1']);
    const [[cmd, args]] = env.calls;
    assert.equal(cmd, 'plugin:tray|new');
    const sent = plain(args);
    assert.match(sent.handler, /^__CHANNEL__:\d+$/);
    assert.deepEqual(sent.options, { id: 'tray-1', tooltip: 'Zoraradod', menu: [4, 'Menu'], icon: 8 });
    const click = { type: 'Click', id: 'tray-1', position: { x: 10, y: 20 }, rect: { position: { x: 1, y: 2 }, size: { width: 22, height: 24 } }, button: 'Left', buttonState: 'Up' };
    callBack(env.page, args.handler.id, { message: click, id: 0 });
    assert.equal(events.length, 1);
    assert.ok(events[0].position instanceof dpi.PhysicalPosition);
    assert.ok(events[0].rect.position instanceof dpi.PhysicalPosition);
    assert.ok(events[0].rect.size instanceof dpi.PhysicalSize);
    assert.deepEqual(plain(events[0]), click);

    env.calls.length = 0;
    await tray.TrayIcon.new();
    assert.deepEqual(plain(env.calls[0][1].options), {});
  });
});

describe('core', () => {
  test('Channel: a lasting callback delivering in send order', () => {
    const { page, api } = mockedApiPage();
    const got = [];
    const channel = new api.core.Channel();
    assert.equal(channel.__NATIVE_CHANNEL_MARKER__, true);
    channel.onmessage = (message) => got.push(message);
    assert.equal(JSON.stringify({ c: channel }), `{"c":"__CHANNEL__:${channel.id}"}`);
    for (const [message, id] of [['b', 1], ['a', 0], ['d', 3], ['c', 2]]) callBack(page, channel.id, { message, id });
    assert.deepEqual(got, ['a', 'b', 'c', 'd']);
  });

  test('addPluginListener registers a channel and resolves to its listener', async () => {
    const env = mockedApiPage();
    const messages = [];
    const listener = await env.api.core.addPluginListener('geo', 'moved', (message) => messages.push(message));
    const [[cmd, args]] = env.calls;
    assert.equal(cmd, 'plugin:geo|registerListener');
    assert.equal(args.event, 'moved');
    assert.ok(listener instanceof env.api.core.PluginListener);
    assert.deepEqual([listener.plugin, listener.event, listener.channelId], ['geo', 'moved', args.handler.id]);
    callBack(env.page, args.handler.id, { message: 'here', id: 0 });
    assert.deepEqual(messages, ['here']);
  });

  test('page-only functions send nothing', () => {
    const env = mockedApiPage();
    const { core, path } = env.api;
    assert.equal(path.sep(), '/');
    assert.equal(path.delimiter(), ':');
    assert.equal(core.isNativeApp(), false);
    env.page.run('window.isNativeApp = true');
    assert.equal(core.isNativeApp(), true);
    env.api.mocks.mockConvertFileSrc('macos');
    assert.equal(core.convertFileSrc('/a b'), 'asset://localhost/%2Fa%20b');
    const id = core.transformCallback((value) => value * 2);
    assert.equal(callBack(env.page, id, 21), 42);
    assert.equal(typeof env.page.window[`_${id}`], 'function', 'not one-shot by default');
    assert.deepEqual(env.sent(), []);
  });

  test('rejections pass through unchanged', async () => {
    const env = mockedApiPage();
    const reasons = ['window.set_title not allowed. Permissions associated with this command: window:allow-set-title', { code: 1 }];
    for (const reason of reasons) {
      env.answer = () => { throw reason; };
      await assert.rejects(env.api.window.getCurrentWindow().setTitle('x'), (got) => got === reason);
      await assert.rejects(env.api.menu.Menu.default(), (got) => got === reason);
      await assert.rejects(env.api.window.getCurrentWindow().innerSize(), (got) => got === reason);
    }
  });
});

describe('mocks', () => {
  test('mockIPC makes the internals object when the page has none', async () => {
    const page = createPage();
    page.run(readApiBundle());
    assert.equal(page.window.__NATIVE_INTERNALS__, undefined);
    const seen = [];
    page.window.__NATIVE__.mocks.mockIPC((cmd, args) => { seen.push([cmd, plain(args)]); return 'Zoraradod'; });
    assert.equal(await page.window.__NATIVE__.app.getName(), 'Zoraradod');
    assert.deepEqual(seen, [['plugin:app|name', {}]]);
    const id = page.window.__NATIVE_INTERNALS__.transformCallback((v) => v + 1, true);
    assert.equal(callBack(page, id, 1), 2);
    assert.equal(page.window[`_${id}`], undefined, 'a one-shot callback is gone after its call');
  });

  test('mockIPC replaces the bridge of a real page; clearMocks deletes what the mocks replace', async () => {
    const page = createPage();
    page.loadAll();
    const api = page.window.__NATIVE__;
    api.mocks.mockIPC(() => 'mocked');
    api.mocks.mockWindows('other');
    assert.equal(await api.app.getVersion(), 'mocked');
    assert.equal(page.requests.length, 0, 'nothing reached the transport');
    assert.deepEqual(plain(page.window.__NATIVE_INTERNALS__.metadata), {
      currentWindow: { label: 'other' },
      currentWebview: { windowLabel: 'other', label: 'other' },
    });
    assert.equal(api.window.getCurrentWindow().label, 'other');
    assert.equal(api.webview.getCurrentWebview().window.label, 'other');
    const cases = [
      ['windows', ['/a b'], 'http://asset.localhost/%2Fa%20b'],
      ['windows', ['/a', 'stream'], 'http://stream.localhost/%2Fa'],
      ['macos', ['/a b'], 'asset://localhost/%2Fa%20b'],
      ['linux', ['/a', 'stream'], 'stream://localhost/%2Fa'],
    ];
    for (const [osName, args, url] of cases) {
      api.mocks.mockConvertFileSrc(osName);
      assert.equal(api.core.convertFileSrc(...args), url, osName);
    }
    api.mocks.clearMocks();
    const internals = page.window.__NATIVE_INTERNALS__;
    for (const name of ['convertFileSrc', 'invoke', 'metadata']) assert.equal(name in internals, false, name);
    assert.equal(typeof internals.transformCallback, 'function');
  });
});

describe('through the bridge', () => {
  test('a refusal text reaches the caller unchanged', async () => {
    const page = createPage();
    page.loadAll();
    const refusal = 'window.set_title not allowed. Permissions associated with this command: window:allow-set-title';
    const setting = page.window.__NATIVE__.window.getCurrentWindow().setTitle('x');
    await settle();
    page.requests[0].resolve(nativeResponse({ status: 'error', body: JSON.stringify(refusal) }));
    await assert.rejects(setting, (reason) => reason === refusal);
  });
});
