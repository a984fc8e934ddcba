// The drag-region script: mouse-downs on elements marked `data-drag-region` move the window, and
// double clicks toggle maximization by the platform's rule.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, defaultTemplates } from './helpers/page.mjs';
import { createEvent, dispatch } from './helpers/dom.mjs';

function dragPage(isMacos) {
  const page = createPage({ templates: { ...defaultTemplates, __ZORA_TEMPLATE_IS_MACOS__: isMacos } });
  page.loadBridge();
  page.loadService('services/core/window_drag_region.js');
  const region = page.document.body.appendChild(page.document.createElement('header', { 'data-drag-region': '' }));
  const mouse = (type, target, init) => dispatch(target, createEvent(type, { button: 0, clientX: 10, clientY: 20, ...init }));
  return { page, region, mouse };
}

for (const isMacos of [true, false]) {
  describe(`${isMacos ? 'macOS' : 'other systems'}: single presses`, () => {
    test('a left press on a drag region starts dragging and stops the event', () => {
      const { page, region, mouse } = dragPage(isMacos);
      const event = mouse('mousedown', region, { detail: 1 });
      assert.deepEqual(page.commands(), ['plugin:window|start_dragging']);
      assert.equal(event.defaultPrevented, true);
      assert.equal(event.propagationStopped, true);
    });

    const ignored = [
      ['another button', { button: 2, detail: 1 }, 'region'],
      ['a child of the region', { detail: 1 }, 'child'],
      ['an unmarked element', { detail: 1 }, 'other'],
      ['a triple click', { detail: 3 }, 'region'],
    ];
    for (const [name, init, where] of ignored) {
      test(`${name} is left to the page`, () => {
        const { page, region, mouse } = dragPage(isMacos);
        const targets = {
          region,
          child: region.appendChild(page.document.createElement('button')),
          other: page.document.body.appendChild(page.document.createElement('div')),
        };
        const event = mouse('mousedown', targets[where], init);
        assert.equal(page.requests.length, 0);
        assert.equal(event.defaultPrevented, false);
      });
    }
  });
}

describe('double clicks', () => {
  test('other systems toggle maximization on the second press', () => {
    const { page, region, mouse } = dragPage(false);
    const event = mouse('mousedown', region, { detail: 2 });
    assert.deepEqual(page.commands(), ['plugin:window|internal_toggle_maximize']);
    assert.equal(event.defaultPrevented, true);
    assert.equal(event.propagationStopped, true);
    mouse('mouseup', region, { detail: 2 });
    assert.equal(page.requests.length, 1);
  });

  const macCases = [
    ['a release at the same place toggles', { detail: 2 }, ['plugin:window|internal_toggle_maximize']],
    ['a release after the pointer moved does nothing', { detail: 2, clientX: 11 }, []],
    ['a release with another click count does nothing', { detail: 1 }, []],
  ];
  for (const [name, release, commands] of macCases) {
    test(`macOS: ${name}`, () => {
      const { page, region, mouse } = dragPage(true);
      const press = mouse('mousedown', region, { detail: 2 });
      assert.equal(page.requests.length, 0, 'the press only records the position');
      assert.equal(press.defaultPrevented, false);
      mouse('mouseup', region, release);
      assert.deepEqual(page.commands(), commands);
    });
  }

  test('macOS: a release without a double press on a region does nothing, nor does a second release', () => {
    const { page, region, mouse } = dragPage(true);
    mouse('mouseup', region, { detail: 2 });
    mouse('mousedown', region, { detail: 2 });
    mouse('mouseup', region, { detail: 2 });
    mouse('mouseup', region, { detail: 2 });
    assert.deepEqual(page.commands(), ['plugin:window|internal_toggle_maximize']);
  });
});
