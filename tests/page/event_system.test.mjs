// The page side of the event system, driven by the scripts the native side evaluates: listener
// records added and removed, and emissions dispatched to the listed event ids.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createPage, plain } from './helpers/page.mjs';

function eventPage() {
  const page = createPage();
  page.loadBridge();
  const calls = [];
  const handler = (name) =>
    page.window.__NATIVE_INTERNALS__.transformCallback((event) => calls.push({ name, event }), false);
  const listen = (event, eventId, target, handlerId) =>
    page.run(
      `window.__internal_unstable_listeners_add__(${JSON.stringify(event)}, ${eventId}, ` +
        `${JSON.stringify(target)}, ${handlerId})`,
    );
  const emit = (event, payloadJson, ids) =>
    page.run(`window.__internal_unstable_listeners_function_id__({event: '${event}', payload: ${payloadJson}}, ${JSON.stringify(ids)})`);
  const unlisten = (event, eventId) =>
    page.run(`window.__internal_unstable_listeners_remove__(${JSON.stringify(event)}, ${eventId})`);
  return { page, calls, handler, listen, emit, unlisten };
}

describe('listener records', () => {
  test('are kept per event name and id with the target and the callback as handler', () => {
    const { page, handler, listen } = eventPage();
    const handlerId = handler('a');
    listen('native://resize', 3, { kind: 'Window', label: 'main' }, handlerId);
    const record = page.window.__internal_unstable_listeners_object_id__['native://resize'][3];
    assert.deepEqual(plain(record.target), { kind: 'Window', label: 'main' });
    assert.equal(record.handler, page.window[`_${handlerId}`]);
  });

  test('removing a record stops its handler; removing unknown records does nothing', () => {
    const { calls, handler, listen, emit, unlisten } = eventPage();
    listen('tick', 1, { kind: 'Any' }, handler('a'));
    unlisten('tick', 1);
    unlisten('tick', 99);
    unlisten('never-listened', 1);
    emit('tick', 'null', [1]);
    assert.equal(calls.length, 0);
  });

  test('an event named "__proto__" is an ordinary name', () => {
    const { calls, handler, listen, emit } = eventPage();
    listen('__proto__', 5, { kind: 'Any' }, handler('a'));
    emit('__proto__', '1', [5]);
    assert.equal(calls.length, 1);
    assert.equal(Object.prototype[5], undefined);
  });
});

describe('dispatch', () => {
  test('calls the listed listeners with {event, payload, id}', () => {
    const { calls, handler, listen, emit } = eventPage();
    listen('log://log', 1, { kind: 'Any' }, handler('a'));
    listen('log://log', 2, { kind: 'Any' }, handler('b'));
    listen('log://log', 3, { kind: 'Any' }, handler('c'));
    emit('log://log', '{"message": "m", "level": 3}', [3, 1]);
    assert.deepEqual(plain(calls), [
      { name: 'c', event: { event: 'log://log', payload: { message: 'm', level: 3 }, id: 3 } },
      { name: 'a', event: { event: 'log://log', payload: { message: 'm', level: 3 }, id: 1 } },
    ]);
  });

  test('each handler keeps its own event id', () => {
    const { calls, handler, listen, emit } = eventPage();
    listen('e', 1, { kind: 'Any' }, handler('a'));
    listen('e', 2, { kind: 'Any' }, handler('b'));
    emit('e', 'null', [1, 2]);
    assert.deepEqual(calls.map((call) => call.event.id), [1, 2]);
  });

  test('ids without a record, events without listeners and missing handlers are skipped', () => {
    const { page, calls, handler, listen, emit } = eventPage();
    listen('e', 1, { kind: 'Any' }, handler('a'));
    listen('e', 2, { kind: 'Any' }, 123456);
    emit('e', 'null', [7, 2, 1]);
    emit('other', 'null', [1]);
    assert.deepEqual(calls.map((call) => call.name), ['a']);
    assert.equal(page.consoleCalls.length, 0);
  });

  test('a failing handler does not keep the event from the others', () => {
    const { page, calls, handler, listen, emit } = eventPage();
    const failing = page.window.__NATIVE_INTERNALS__.transformCallback(() => {
      throw new Error('handler failed');
    }, false);
    listen('e', 1, { kind: 'Any' }, failing);
    listen('e', 2, { kind: 'Any' }, handler('b'));
    emit('e', 'null', [1, 2]);
    assert.deepEqual(calls.map((call) => call.name), ['b']);
    assert.equal(page.consoleCalls.filter((call) => call.level === 'error').length, 1);
  });
});
