// A small DOM for page-script tests: elements with attributes and parents, a document with a
// ready state, and event dispatch with capture and bubble phases.

class FakeEventTarget {
  constructor() {
    this.listeners = [];
  }

  addEventListener(type, listener, options) {
    const capture = options === true || !!(options && options.capture);
    this.listeners.push({ type, listener, capture });
  }

  callListeners(event, capture) {
    for (const entry of this.listeners.slice()) {
      if (entry.type === event.type && entry.capture === capture) entry.listener.call(this, event);
    }
  }
}

export class FakeElement extends FakeEventTarget {
  constructor(document, tagName, attributes = {}) {
    super();
    this.ownerDocument = document;
    this.tagName = tagName.toUpperCase();
    this.attributes = new Map(Object.entries(attributes));
    this.parentElement = null;
  }

  appendChild(child) {
    child.parentElement = this;
    return child;
  }

  hasAttribute(name) {
    return this.attributes.has(name);
  }

  getAttribute(name) {
    return this.attributes.has(name) ? this.attributes.get(name) : null;
  }

  // Only the two selector forms the page scripts use: a tag name and "[attribute]".
  matches(selector) {
    const attribute = /^\[([\w-]+)\]$/.exec(selector);
    return attribute ? this.hasAttribute(attribute[1]) : this.tagName === selector.toUpperCase();
  }

  closest(selector) {
    for (let element = this; element; element = element.parentElement) {
      if (element.matches(selector)) return element;
    }
    return null;
  }

  get target() {
    return this.getAttribute('target') ?? '';
  }

  // Like an anchor's href: the attribute resolved against the document's URL.
  get href() {
    const value = this.getAttribute('href');
    if (value === null) return '';
    try {
      return new URL(value, this.ownerDocument.URL).href;
    } catch {
      return value;
    }
  }
}

export class FakeDocument extends FakeEventTarget {
  constructor({ url, readyState }) {
    super();
    this.URL = url;
    this.readyState = readyState;
    this.body = new FakeElement(this, 'body');
  }

  createElement(tagName, attributes) {
    return new FakeElement(this, tagName, attributes);
  }

  // The parser reaching the end of the document.
  finishParsing() {
    this.readyState = 'interactive';
    dispatch(this, createEvent('DOMContentLoaded'));
  }
}

export function createEvent(type, init = {}) {
  return {
    type,
    target: null,
    defaultPrevented: false,
    propagationStopped: false,
    preventDefault() {
      this.defaultPrevented = true;
    },
    stopPropagation() {
      this.propagationStopped = true;
    },
    ...init,
  };
}

// Capture from the document down to the target, then bubble back up; stopPropagation ends it.
export function dispatch(target, event) {
  event.target = target;
  const path = [];
  for (let element = target; element instanceof FakeElement; element = element.parentElement) path.push(element);
  path.push(target instanceof FakeDocument ? target : target.ownerDocument);
  const phases = [
    [path.slice().reverse(), true],
    [path, false],
  ];
  for (const [nodes, capture] of phases) {
    for (const node of nodes) {
      if (event.propagationStopped) return event;
      node.callListeners(event, capture);
    }
  }
  return event;
}
