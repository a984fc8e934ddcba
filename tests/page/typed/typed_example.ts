// A page written against page/native.d.ts that touches every namespace, compiled with
// `tsc --strict --noEmit`: a declaration that drifts from the API object fails to compile here.
// It is never run.

const api = window.__NATIVE__;

async function useCore(): Promise<void> {
  const channel = new api.core.Channel<string>((message) => message.toUpperCase());
  channel.onmessage = (message: string) => console.log(message.length, channel.id);
  const version = await api.core.invoke<string>('plugin:app|version');
  const listener = await api.core.addPluginListener<number>('geo', 'moved', (n) => n + 1);
  await listener.unregister();
  const resource = new api.core.Resource(5);
  await resource.close();
  const id: number = api.core.transformCallback<string>((s) => s.trim(), true);
  const url: string = api.core.convertFileSrc('/tmp/a.png', 'asset');
  const native: boolean = api.core.isNativeApp();
  await api.core.checkPermissions<{ camera: string }>('camera');
  await api.core.requestPermissions<unknown>('camera');
  const key: '__NATIVE_TO_IPC_KEY__' = api.core.SERIALIZE_TO_IPC_FN;
  console.log(version, id, url, native, key, listener.plugin, listener.event, listener.channelId);
}

async function useAppAndPath(): Promise<void> {
  const name: string = await api.app.getName();
  const version: string = await api.app.getVersion();
  const nativeVersion: string = await api.app.getNativeVersion();
  await api.app.setTheme('dark');
  await api.app.setTheme(null);
  await api.app.hide();
  await api.app.show();
  const icon = await api.app.defaultWindowIcon();
  if (icon) console.log((await icon.size()).width, (await icon.rgba()).byteLength);
  const home: string = await api.path.homeDir();
  const joined: string = await api.path.join(home, 'a', 'b');
  const base = await api.path.basename(joined, '.txt');
  const absolute: boolean = await api.path.isAbsolute(base);
  const logs = await api.path.appLogDir();
  const resource = await api.path.resolveResource('x.json');
  const number: number = api.path.BaseDirectory.AppLog;
  const named: string = api.path.BaseDirectory[17];
  console.log(name, version, nativeVersion, absolute, logs, resource, number, named, api.path.sep(), api.path.delimiter());
  console.log(await api.path.dirname(joined), await api.path.extname(joined), await api.path.normalize(joined), await api.path.resolve('a'));
}

async function useEventsAndDpi(): Promise<void> {
  const unlisten = await api.event.listen<{ n: number }>('ping', (event) => console.log(event.payload.n, event.id), { target: 'main' });
  await api.event.once<string>(api.event.NativeEvent.WINDOW_THEME_CHANGED, (event) => event.payload.length, {
    target: { kind: 'Window', label: 'main' },
  });
  await api.event.emit('ping', { n: 1 });
  await api.event.emitTo({ kind: 'AnyLabel', label: 'main' }, 'ping');
  await unlisten();
  const logical = new api.dpi.LogicalSize(800, 600);
  const physical: Native.PhysicalSize = logical.toPhysical(2);
  const position = new api.dpi.PhysicalPosition({ Physical: { x: 1, y: 2 } });
  const wrapped = new api.dpi.Size(physical);
  const sent: Native.SizeArgument = wrapped.__NATIVE_TO_IPC_KEY__();
  const at = new api.dpi.Position(position.toLogical(2));
  console.log(sent, at.toPhysical(2).x, new api.window.LogicalPosition(1, 2).type);
}

async function useWindows(): Promise<void> {
  const current = api.window.getCurrentWindow();
  const size = await current.innerSize();
  console.log(size.width, (await current.outerPosition()).x, await current.title(), await current.scaleFactor());
  await current.setTitle('refused under the grant');
  await current.setSize(new api.dpi.LogicalSize(400, 300));
  await current.setMinSize();
  await current.setSizeConstraints({ minWidth: 200 });
  await current.requestUserAttention(api.window.UserAttentionType.Critical);
  await current.setProgressBar({ status: api.window.ProgressBarStatus.Normal, progress: 10 });
  await current.setEffects({ effects: [api.window.Effect.Blur], state: api.window.EffectState.Active });
  await current.onResized(({ payload }) => console.log(payload.width));
  await current.onCloseRequested(async (event) => {
    if (!(await current.isMaximized())) event.preventDefault();
  });
  await current.onDragDropEvent((event) => {
    if (event.payload.type === 'drop') console.log(event.payload.paths, event.payload.position.x);
  });
  const monitor = await api.window.currentMonitor();
  if (monitor) console.log(monitor.name, monitor.size.height, monitor.position.y, monitor.scaleFactor);
  const second = new api.window.Window('second', { title: 'Second', width: 300, parent: current });
  await second.once('native://error', (event) => console.log(event.payload));
  const all: Native.Window[] = await api.window.getAllWindows();
  const focused = await api.window.Window.getFocusedWindow();
  console.log(all.length, focused?.label, await api.window.cursorPosition(), await api.window.monitorFromPoint(0, 0));
  console.log(await api.window.availableMonitors(), await api.window.primaryMonitor());

  const webview = api.webview.getCurrentWebview();
  await webview.setBackgroundColor('#ffffff');
  await webview.setZoom(1.25);
  console.log((await webview.size()).width, webview.window.label, (await api.webview.getAllWebviews()).length);
  const side = new api.webview.Webview(current, 'side', { x: 0, y: 0, width: 100, height: 100, url: 'https://example.org/' });
  await side.listen('native://created', () => side.close());

  const both = api.webviewWindow.getCurrentWebviewWindow();
  await both.setBackgroundColor([0, 0, 0, 255]);
  await both.close();
  console.log((await both.position()).x, await both.isFocused(), (await api.webviewWindow.getAllWebviewWindows()).length);
}

async function useMenusTrayImages(): Promise<void> {
  const image = await api.image.Image.new([0, 0, 0, 255], 1, 1);
  const converted = api.image.transformImage(image);
  const save = await api.menu.MenuItem.new({ id: 'save', text: 'Save', accelerator: 'CmdOrCtrl+S', action: (id) => id.length });
  const bold = await api.menu.CheckMenuItem.new({ text: 'Bold', checked: true });
  const folder = await api.menu.IconMenuItem.new({ text: 'Folder', icon: api.menu.NativeIcon.Folder });
  const about = await api.menu.PredefinedMenuItem.new({ item: { About: { name: 'Zoraradod', icon: image } } });
  const file = await api.menu.Submenu.new({ text: 'File', items: [save, { text: 'Quit', action: () => undefined }] });
  const menu = await api.menu.Menu.new({ items: [file, bold, folder, about, { item: 'Separator' }], action: (id) => console.log(id) });
  await bold.setChecked(!(await bold.isChecked()));
  await folder.setIcon(image);
  await save.setAccelerator(null);
  await menu.popup(new api.dpi.LogicalPosition(10, 10), api.window.getCurrentWindow());
  const replaced = await menu.setAsAppMenu();
  const first = await menu.removeAt(0);
  const item = api.menu.itemFromKind([1, 'x', 'Check']);
  await file.setAsWindowsMenuForNSApp();
  console.log(replaced?.id, first?.kind, item.rid, (await file.items()).length, await about.text(), converted);

  const tray = await api.tray.TrayIcon.new({
    id: 'tray',
    menu,
    icon: image,
    tooltip: 'Zoraradod',
    action: (event) => {
      if (event.type === 'Click') console.log(event.button, event.position.x, event.rect.size.width);
    },
  });
  await tray.setShowMenuOnLeftClick(false);
  await tray.setMenuOnLeftClick(true);
  await tray.setTitle(null);
  console.log(tray.id, await api.tray.TrayIcon.getById('tray'));
  await api.tray.TrayIcon.removeById('tray');
}

async function useServices(): Promise<void> {
  await api.log.info('started', { keyValues: { page: 'typed' } });
  const detach = await api.log.attachLogger(({ message, level }) => console.log(level, message));
  await detach();
  await api.shell.open('https://example.org/');
  const command = api.shell.Command.create('ls', ['-l'], { cwd: '/' });
  command.on('close', ({ code, signal }) => console.log(code, signal));
  command.stdout.on('data', (line: string) => console.log(line));
  const child = await command.spawn();
  await child.write('input');
  await child.kill();
  const result = await api.shell.Command.create<number[]>('ls', [], { encoding: 'raw' }).execute();
  console.log(result.code, result.stdout.length);
  const update = await api.updater.check({ timeout: 30000, headers: { 'X-Channel': 'beta' } });
  if (update) {
    let received = 0;
    await update.download((event) => {
      if (event.event === 'Progress') received += event.data.chunkLength;
      if (event.event === 'Started') console.log(event.data.contentLength);
    });
    await update.install();
    console.log(update.version, update.date, received);
    await api.process.relaunch();
  }
  await api.process.exit(0);
}

function useMocksAndInternals(): void {
  api.mocks.mockIPC((cmd, args) => (cmd === 'plugin:app|name' ? 'mocked' : args));
  api.mocks.mockWindows('main');
  api.mocks.mockConvertFileSrc('windows');
  api.mocks.clearMocks();
  const internals = window.__NATIVE_INTERNALS__;
  console.log(internals.metadata.currentWindow.label, internals.plugins.path?.sep, internals.__NATIVE_PATTERN__.pattern);
  const event: Native.ChildEvent = { event: 'Terminated', payload: { code: 0, signal: null } };
  const progress: Native.DownloadEvent = { event: 'Finished' };
  console.log(window.isNativeApp, event, progress);
}

void Promise.all([useCore(), useAppAndPath(), useEventsAndDpi(), useWindows(), useMenusTrayImages(), useServices()]);
useMocksAndInternals();
