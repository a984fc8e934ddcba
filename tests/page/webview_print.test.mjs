// The web view's page script: window.print goes to the native print dialog, and the inspector
// hotkey of the platform toggles the web inspector.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, defaultTemplates } from './helpers/page.mjs';
import { createEvent, dispatch } from './helpers/dom.mjs';

function webviewPage(isMacos, readyState = 'complete') {
  const page = createPage({ readyState, templates: { ...defaultTemplates, __ZORA_TEMPLATE_IS_MACOS__: isMacos } });
  page.loadBridge();
  page.loadService('services/core/webview_print.js');
  const press = (init) => dispatch(page.document.body, createEvent('keydown', init));
  return { page, press };
}

test('window.print sends the print command', () => {
  const { page } = webviewPage(true);
  page.run('window.print()');
  assert.deepEqual(page.commands(), ['plugin:webview|print']);
});

describe('inspector hotkey', () => {
  const macKeys = { metaKey: true, altKey: true, code: 'KeyI' };
  const otherKeys = { ctrlKey: true, shiftKey: true, code: 'KeyI' };
  const cases = [
    [true, macKeys, true],
    [true, otherKeys, false],
    [true, { ...macKeys, code: 'KeyJ' }, false],
    [true, { metaKey: true, code: 'KeyI' }, false],
    [false, otherKeys, true],
    [false, macKeys, false],
    [false, { ctrlKey: true, code: 'KeyI' }, false],
  ];
  for (const [isMacos, keys, toggles] of cases) {
    test(`${isMacos ? 'macOS' : 'other systems'}: ${JSON.stringify(keys)} ${toggles ? 'toggles' : 'does nothing'}`, () => {
      const { page, press } = webviewPage(isMacos);
      const event = press(keys);
      assert.deepEqual(page.commands(), toggles ? ['plugin:webview|internal_toggle_devtools'] : []);
      assert.equal(event.defaultPrevented, toggles);
    });
  }

  test('is installed once the document is interactive', () => {
    const { page, press } = webviewPage(true, 'loading');
    press(macKeys);
    assert.equal(page.requests.length, 0);
    page.document.finishParsing();
    press(macKeys);
    assert.deepEqual(page.commands(), ['plugin:webview|internal_toggle_devtools']);
  });
});
