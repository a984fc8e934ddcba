// @ts-check
// Menus and tray: a context menu on this card, a menu bar on this window and a tray icon, all
// built by the page; every click and tray event shows here. Each item gets the click through its
// own action: an item without one has no channel, and its clicks go nowhere.
(() => {
  /** @param {string} id */
  const clicked = (id) => show('menu-click', id);

  /** @param {Native.Api} api */
  const contextMenu = (api) =>
    api.menu.Menu.new({
      items: [
        { id: 'tour-hello', text: 'Say hello', action: clicked },
        { id: 'tour-check', text: 'A check item', checked: true, action: clicked },
        { item: 'Separator' },
        { text: 'More', items: [{ id: 'tour-nested', text: 'Nested item', action: clicked }] },
        { item: 'Copy' },
      ],
    });

  /** @param {Native.Api} api */
  const windowMenu = async (api) => {
    const menu = await api.menu.Menu.new({
      items: [
        { text: 'Tour', items: [{ id: 'tour-window-menu', text: 'Hello from the menu bar', action: clicked }, { item: 'CloseWindow' }] },
        { text: 'Edit', items: [{ item: 'Copy' }, { item: 'Paste' }, { item: 'SelectAll' }] },
      ],
    });
    await menu.setAsWindowMenu();
    return `menu ${menu.id} on this window`;
  };

  // A 16 × 16 icon: a blue square with a white centre.
  /** @type {number[]} */
  const rgba = [];
  for (let y = 0; y < 16; y += 1) {
    for (let x = 0; x < 16; x += 1) {
      const centre = x > 4 && x < 11 && y > 4 && y < 11;
      rgba.push(centre ? 255 : 32, centre ? 255 : 96, centre ? 255 : 192, 255);
    }
  }

  /** @param {Native.Api} api */
  const trayIcon = async (api) => {
    const menu = await api.menu.Menu.new({
      items: [{ id: 'tour-tray-open', text: 'Open from the tray', action: clicked }, { item: 'Quit' }],
    });
    const tray = await api.tray.TrayIcon.new({
      id: 'tour-tray',
      icon: { rgba, width: 16, height: 16 },
      tooltip: 'Zoraradod tour',
      menu,
      showMenuOnLeftClick: false,
      action: (event) =>
        show('tray-event', `${event.type} ${'button' in event ? event.button : ''} ${'buttonState' in event ? event.buttonState : ''}`),
    });
    return `tray icon ${tray.id}`;
  };

  /** @type {Promise<Native.Menu> | null} */
  let context = null;
  document.getElementById('menus')?.addEventListener('contextmenu', (event) => {
    const api = window.__NATIVE__;
    if (!api) return;
    event.preventDefault();
    context ??= contextMenu(api);
    const at = new api.dpi.LogicalPosition(event.clientX, event.clientY);
    tourCall('menus', 'menu.popup(new dpi.LogicalPosition(x, y))', async () => (await context)?.popup(at));
  });

  const setWindowMenu = () =>
    tourCall('menus', "Menu.new({ items: [{ text: 'Tour', items: […] }, …] }).setAsWindowMenu()", windowMenu);
  // One icon for the page's lifetime: asking again shows the one already made.
  /** @type {Promise<string> | null} */
  let tray = null;
  const addTray = () =>
    tourCall('menus', "tray.TrayIcon.new({ icon, tooltip, menu, action })", (api) => (tray ??= trayIcon(api)));
  onClick('window-menu', setWindowMenu);
  onClick('tray-add', addTray);
  tourStep('window-menu', setWindowMenu, false);
  tourStep('tray', addTray, true);
})();
