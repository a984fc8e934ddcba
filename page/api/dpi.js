// The `dpi` namespace: sizes and positions in logical or physical pixels, and the wrappers in
// which the window commands take them.
import { SERIALIZE_TO_IPC_FN } from './core.js';
import { namespace } from './shared/namespace.js';

// The two numbers of a value given as two numbers, as an object holding them, or as an object
// whose one member named after the kind holds them.
function numbers(args, type, first, second) {
  if (args.length >= 2) return [args[0], args[1]];
  const [given] = args;
  const inner = given[type] ?? given;
  return [inner[first], inner[second]];
}

// The base of the sizes (width, height) and of the positions (x, y): a kind and two numbers,
// sent as the two numbers.
function pairClass(first, second) {
  return class {
    constructor(type, args) {
      this.type = type;
      [this[first], this[second]] = numbers(args, type, first, second);
    }

    [SERIALIZE_TO_IPC_FN]() {
      return { [first]: this[first], [second]: this[second] };
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  };
}

const SizeBase = pairClass('width', 'height');
const PositionBase = pairClass('x', 'y');

export class LogicalSize extends SizeBase {
  constructor(...args) {
    super('Logical', args);
  }

  toPhysical(scaleFactor) {
    return new PhysicalSize(this.width * scaleFactor, this.height * scaleFactor);
  }
}

export class PhysicalSize extends SizeBase {
  constructor(...args) {
    super('Physical', args);
  }

  toLogical(scaleFactor) {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }
}

export class LogicalPosition extends PositionBase {
  constructor(...args) {
    super('Logical', args);
  }

  toPhysical(scaleFactor) {
    return new PhysicalPosition(this.x * scaleFactor, this.y * scaleFactor);
  }
}

export class PhysicalPosition extends PositionBase {
  constructor(...args) {
    super('Physical', args);
  }

  toLogical(scaleFactor) {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }
}

// The base of `Size` and `Position`: one value of either kind, held under `member` and sent as
// an object whose one member, named after the value's kind, holds the value's numbers.
function wrapperClass(member, Logical, Physical) {
  return class {
    constructor(value) {
      this[member] = value;
    }

    toLogical(scaleFactor) {
      const value = this[member];
      return value instanceof Logical ? value : value.toLogical(scaleFactor);
    }

    toPhysical(scaleFactor) {
      const value = this[member];
      return value instanceof Physical ? value : value.toPhysical(scaleFactor);
    }

    [SERIALIZE_TO_IPC_FN]() {
      const value = this[member];
      return { [value.type]: value[SERIALIZE_TO_IPC_FN]() };
    }

    toJSON() {
      return this[SERIALIZE_TO_IPC_FN]();
    }
  };
}

export class Size extends wrapperClass('size', LogicalSize, PhysicalSize) {}
export class Position extends wrapperClass('position', LogicalPosition, PhysicalPosition) {}

// Command arguments: a `Size` or `Position` as given, a bare size or position wrapped in one.
export function sizeArgument(size) {
  return size instanceof Size ? size : new Size(size);
}

export function positionArgument(position) {
  return position instanceof Position ? position : new Position(position);
}

export default namespace({ LogicalPosition, LogicalSize, PhysicalPosition, PhysicalSize, Position, Size });
