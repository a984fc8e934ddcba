// The shell service's link script: new-window links to web, mail and phone addresses open with
// the system's handler instead of in the web view.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, plain } from './helpers/page.mjs';
import { createEvent, dispatch } from './helpers/dom.mjs';

function linkPage(readyState = 'complete') {
  const page = createPage({ readyState });
  page.loadBridge();
  page.loadService('services/shell/shell_link.js');
  return page;
}

function click(page, element) {
  return dispatch(element, createEvent('click', { button: 0 }));
}

function anchor(page, attributes) {
  return page.document.body.appendChild(page.document.createElement('a', attributes));
}

describe('link clicks', () => {
  const cases = [
    [{ href: 'https://ab.example/x', target: '_blank' }, 'https://ab.example/x'],
    [{ href: 'http://ab.example/', target: '_blank' }, 'http://ab.example/'],
    [{ href: 'mailto:team@example.com', target: '_blank' }, 'mailto:team@example.com'],
    [{ href: 'tel:12345', target: '_blank' }, 'tel:12345'],
    [{ href: '/docs', target: '_blank' }, 'https://app.zoraradod.example/docs'],
    [{ href: 'https://ab.example/' }, null],
    [{ href: 'https://ab.example/', target: '_self' }, null],
    [{ href: 'https://ab.example/', target: '_BLANK' }, null],
    [{ href: 'javascript:void(0)', target: '_blank' }, null],
    [{ href: 'ftp://ab.example/', target: '_blank' }, null],
    [{ target: '_blank' }, null],
  ];
  for (const [attributes, opened] of cases) {
    test(`${JSON.stringify(attributes)} ${opened ? 'opens outside' : 'is left to the page'}`, () => {
      const page = linkPage();
      const event = click(page, anchor(page, attributes));
      assert.equal(event.defaultPrevented, opened !== null);
      if (opened === null) {
        assert.equal(page.requests.length, 0);
      } else {
        assert.deepEqual(page.commands(), ['plugin:shell|open']);
        assert.deepEqual(JSON.parse(page.requests[0].init.body), { path: opened });
      }
    });
  }

  test('a click inside a link is traced up to the nearest link', () => {
    const page = linkPage();
    const outer = anchor(page, { href: 'https://outer.example/', target: '_blank' });
    const inner = outer.appendChild(page.document.createElement('a', { href: 'https://inner.example/' }));
    const span = inner.appendChild(page.document.createElement('span'));
    const event = click(page, span);
    assert.equal(event.defaultPrevented, false, 'the nearest link has no _blank target');
    assert.equal(page.requests.length, 0);

    const plainLink = anchor(page, { href: 'https://ab.example/', target: '_blank' });
    click(page, plainLink.appendChild(page.document.createElement('span')));
    assert.deepEqual(plain(JSON.parse(page.requests[0].init.body)), { path: 'https://ab.example/' });
  });

  test('a click outside any link does nothing', () => {
    const page = linkPage();
    const event = click(page, page.document.body.appendChild(page.document.createElement('div')));
    assert.equal(event.defaultPrevented, false);
    assert.equal(page.requests.length, 0);
  });

  test('on a loading document the listener is added once the document is parsed', () => {
    const page = linkPage('loading');
    const link = anchor(page, { href: 'https://ab.example/', target: '_blank' });
    assert.equal(click(page, link).defaultPrevented, false);
    page.document.finishParsing();
    assert.equal(click(page, link).defaultPrevented, true);
    assert.deepEqual(page.commands(), ['plugin:shell|open']);
  });
});
