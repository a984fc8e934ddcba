// The Menus card: a context menu on the card, built by the page, and a tray icon whose events
// and menu clicks show here.
(() => {
  const internals = window.__NATIVE_INTERNALS__;
  if (!internals) {
    show('tray-state', 'not inside the desktop client');
    return;
  }
  const invoke = (command, args) => internals.invoke(command, args);
  const clicks = new internals.Channel((id) => show('menu-click', id));
  const item = (id, text) => ({ id, text, handler: clicks });
  const newMenu = (items) =>
    invoke('plugin:menu|new', { kind: 'Menu', options: { items }, handler: clicks });

  const contextMenu = newMenu([
    item('demo-hello', 'Say hello'),
    { id: 'demo-check', text: 'A check item', checked: true, handler: clicks },
    { item: 'Separator' },
    { text: 'More', items: [item('demo-nested', 'Nested item')] },
    { item: 'Copy' },
  ]);

  document.getElementById('menus').addEventListener('contextmenu', async (event) => {
    event.preventDefault();
    const [rid] = await contextMenu;
    const at = { Logical: { x: event.clientX, y: event.clientY } };
    invoke('plugin:menu|popup', { rid, kind: 'Menu', at }).catch((error) =>
      show('menu-click', `popup refused: ${error}`));
  });

  // A 16 x 16 icon: a blue square with a white centre.
  const rgba = [];
  for (let y = 0; y < 16; y += 1) {
    for (let x = 0; x < 16; x += 1) {
      const centre = x > 4 && x < 11 && y > 4 && y < 11;
      rgba.push(centre ? 255 : 32, centre ? 255 : 96, centre ? 255 : 192, 255);
    }
  }
  const events = new internals.Channel((event) =>
    show('tray-event', `${event.type} ${event.button ?? ''} ${event.buttonState ?? ''}`));
  (async () => {
    const [menuRid] = await newMenu([item('demo-tray-open', 'Open from the tray'), { item: 'Quit' }]);
    const [, id] = await invoke('plugin:tray|new', {
      options: { id: 'demo-tray', icon: { rgba, width: 16, height: 16 }, tooltip: 'Zoraradod demo',
                 menu: [menuRid, 'Menu'], showMenuOnLeftClick: false },
      handler: events,
    });
    show('tray-state', `shown as ${id}`);
  })().catch((error) => show('tray-state', `refused: ${error}`));
})();
